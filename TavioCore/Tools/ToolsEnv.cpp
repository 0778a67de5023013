#include "Tools/ToolsEnv.h"

#include "Base/Failure.h"
#include "Base/FileStore.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString rcFileOfShell()
{
    const passwd* entry = ::getpwuid(::getuid());
    const QString shell
        = entry && entry->pw_shell ? QString::fromLocal8Bit(entry->pw_shell) : QString();
    const QString name = shell.section(u'/', -1);
    if (name == u"zsh" || name == u"bash")
        return u"~/."_s + name + u"rc"_s;
    return u"~/.profile"_s;
}

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // A carriage return before the line feed is trimmed with the blanks.
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString expand(QString value, const QHash<QString, QString>& known)
{
    if ((value == u"~" || value.startsWith(u"~/")) && known.contains(u"HOME"_s))
        value = known.value(u"HOME"_s) + value.mid(1);
    static const QRegularExpression reference(
        u"\\$\\{([A-Za-z_][A-Za-z0-9_]*)\\}|\\$([A-Za-z_][A-Za-z0-9_]*)"_s);
    QList<QRegularExpressionMatch> matches;
    for (auto it = reference.globalMatch(value); it.hasNext();)
        matches.append(it.next());
    // From the last to the first, so earlier positions stay valid and replacements are not
    // scanned again.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        const QString name = it->captured(1).isEmpty() ? it->captured(2) : it->captured(1);
        const auto found = known.constFind(name);
        if (found != known.cend())
            value.replace(it->capturedStart(), it->capturedLength(), *found);
    }
    return value;
}

} // namespace

const QString& ToolsEnv::accountHome()
{
    static const QString home = [] {
        const passwd* entry = ::getpwuid(::getuid());
        QString path = entry && entry->pw_dir ? QString::fromLocal8Bit(entry->pw_dir) : QString();
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        return path;
    }();
    return home;
}

const QString& ToolsEnv::url()
{
    static const QString path = accountHome() + u"/.config/vun/outils.env"_s;
    return path;
}

QString ToolsEnv::defaultText()
{
    return u"# Réglages des outils de cet ordinateur. Tavio les applique à toute la session à "
           u"chaque démarrage\n"
           "# (Ollama, Ruddo et les apps les voient) ; le terminal lit ce fichier depuis "_s
        + rcFileOfShell()
        + u".\n"
          "# Une ligne par réglage : NOM=valeur. $HOME et les noms déjà définis plus haut sont "
          "remplacés.\n"
          "\n"
          "# Le dossier unique des modèles locaux\n"
          "VUN_MODELS=$HOME/Models\n"
          "OLLAMA_MODELS=$VUN_MODELS/ollama\n"
          "HF_HOME=$VUN_MODELS/huggingface\n"
          "\n"
          "# Ollama : contexte 64k, un travail à la fois, déchargé après 5 min sans rien faire\n"
          "OLLAMA_CONTEXT_LENGTH=65536\n"
          "OLLAMA_NUM_PARALLEL=1\n"
          "OLLAMA_KEEP_ALIVE=5m\n"_s;
}

ToolsEnv ToolsEnv::load(const QString& path)
{
    const FileStore::Read read = FileStore::read(path);
    if (!read.ok())
        return ToolsEnv { defaultText() };
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(read.bytes);
    if (decoder.hasError())
        return ToolsEnv { defaultText() };
    return ToolsEnv { text };
}

void ToolsEnv::save(const QString& path) const
{
    // The user's shell reads it too; it holds no secret. It may be edited by hand in another
    // encoding: then it is the user's to repair, not ours to replace.
    const FileStore::Store file { path,
        [](const QByteArray& bytes) -> std::optional<QString> {
            QStringDecoder decoder(QStringDecoder::Utf8);
            // Decoded only when converted: the text is what makes the decoder see an error.
            const QString decoded = decoder.decode(bytes);
            if (decoder.hasError())
                return u"ce n'est pas du texte UTF-8"_s;
            return std::nullopt;
        },
        FileStore::Store::Damaged::refuse, FileStore::publicFile };
    FileStore::write(file, text.toUtf8());
}

QList<QPair<QString, QString>> ToolsEnv::values() const
{
    return values(accountHome());
}

QList<QPair<QString, QString>> ToolsEnv::values(const QString& home) const
{
    static const QRegularExpression namePattern(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    QString homePath = home;
    while (homePath.size() > 1 && homePath.endsWith(u'/'))
        homePath.chop(1);
    QHash<QString, QString> known { { u"HOME"_s, homePath } };
    QList<QPair<QString, QString>> result;
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        QString line = trimSpacesAndTabs(raw);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u"export "))
            line = line.mid(7);
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString name = line.left(equals);
        if (!namePattern.match(name).hasMatch())
            continue;
        QString value = line.mid(equals + 1);
        if (value.size() >= 2 && value.front() == value.back()
            && (value.front() == u'"' || value.front() == u'\''))
            value = value.mid(1, value.size() - 2);
        value = expand(value, known);
        known.insert(name, value);
        result.append({ name, value });
    }
    return result;
}

std::optional<QString> ToolsEnv::value(const QString& name) const
{
    std::optional<QString> found;
    for (const auto& [key, value] : values()) {
        if (key == name)
            found = value;
    }
    return found;
}

QString ToolsEnv::shellRcFile()
{
    return rcFileOfShell();
}
