#include "Tools/ScriptCommand.h"

#include "Base/BuildSettings.h"
#include "Base/Defaults.h"
#include "Base/Fold.h"
#include "Base/Json.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int maxLines = 60;
constexpr qsizetype headerBytes = 8192;
const QString marker = u"@raycast."_s;

std::optional<QList<ScriptArgument::Choice>> choicesOf(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<ScriptArgument::Choice> choices;
    for (const QJsonValue& item : value.toArray()) {
        const QJsonObject object = item.toObject();
        const QJsonValue title = object.value(u"title"_s);
        const QJsonValue choiceValue = object.value(u"value"_s);
        if (!item.isObject() || !title.isString() || !choiceValue.isString())
            return std::nullopt; // one bad choice spoils the whole list
        choices.append({ title.toString(), choiceValue.toString() });
    }
    return choices;
}

QString expandTilde(const QString& folder)
{
    if (folder == u"~")
        return QDir::homePath();
    if (folder.startsWith(u"~/"))
        return QDir::homePath() + folder.mid(1);
    return folder;
}

// The first bytes of a regular file; nothing for anything else, so that a named pipe or a
// device in a script folder never blocks the caller.
std::optional<QByteArray> headOf(const QByteArray& path, bool& whole)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info { };
    std::optional<QByteArray> result;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        QByteArray bytes(headerBytes, Qt::Uninitialized);
        qsizetype filled = 0;
        bool failed = false;
        while (filled < headerBytes) {
            const ssize_t n = ::read(fd, bytes.data() + filled, size_t(headerBytes - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0)
                break;
            filled += n;
        }
        if (!failed) {
            bytes.truncate(filled);
            whole = filled < headerBytes;
            result = bytes;
        }
    }
    ::close(fd);
    return result;
}

} // namespace

namespace ScriptText {

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimHorizontal(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

int compareCodePoints(const QString& a, const QString& b)
{
    // Surrogates sort after U+E000..U+FFFF once moved past them, which gives code point order.
    const auto rank = [](char16_t u) -> int {
        if (u >= 0xE000)
            return u - 0x800;
        if (u >= 0xD800)
            return u + 0x2000;
        return u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y)
            return rank(x) < rank(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace ScriptText

QString toString(ScriptCommand::Mode mode)
{
    switch (mode) {
    case ScriptCommand::Mode::silent:
        return u"silent"_s;
    case ScriptCommand::Mode::compact:
        return u"compact"_s;
    case ScriptCommand::Mode::fullOutput:
        return u"fullOutput"_s;
    case ScriptCommand::Mode::inline_:
        return u"inline"_s;
    }
    return u"silent"_s;
}

template<> std::optional<ScriptCommand::Mode> fromString<ScriptCommand::Mode>(const QString& raw)
{
    for (auto mode : { ScriptCommand::Mode::silent, ScriptCommand::Mode::compact,
             ScriptCommand::Mode::fullOutput, ScriptCommand::Mode::inline_ }) {
        if (toString(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

std::optional<ScriptArgument> ScriptArgument::fromJson(const QByteArray& json)
{
    const std::optional<QJsonObject> parsed = JsonRead::object(json);
    if (!parsed)
        return std::nullopt;
    const QJsonObject object = *parsed;
    ScriptArgument argument;
    if (const QJsonValue type = object.value(u"type"_s); type.isString())
        argument.type = type.toString();
    if (const QJsonValue placeholder = object.value(u"placeholder"_s); placeholder.isString())
        argument.placeholder = placeholder.toString();
    if (const QJsonValue optional = object.value(u"optional"_s); optional.isBool())
        argument.optional = optional.toBool();
    if (auto choices = choicesOf(object.value(u"data"_s)))
        argument.data = *choices;
    return argument;
}

QString ScriptCommand::FillError::text() const
{
    if (kind == Kind::missing)
        return u"Il manque « "_s + name + u" »."_s;
    return u"« "_s + name + u" » : choisis parmi "_s + titles.join(u", "_s) + u"."_s;
}

QString ScriptCommand::fileName() const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString ScriptCommand::folder() const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    return slash == 0 ? u"/"_s : path.left(slash);
}

std::optional<ScriptCommand> ScriptCommand::parse(const QString& text, const QString& path)
{
    QHash<QString, QString> values;
    qsizetype lineStart = 0;
    for (int lineNumber = 0; lineNumber < maxLines && lineStart <= text.size(); ++lineNumber) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QString line = ScriptText::trimHorizontal(text.mid(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;

        const qsizetype at = line.indexOf(marker);
        if (at < 0 || !(line.startsWith(u'#') || line.startsWith(u"//")))
            continue;
        const QString rest = line.mid(at + marker.size());
        qsizetype space = 0;
        while (space < rest.size() && !rest.at(space).isSpace())
            ++space;
        if (rest.isEmpty() || space == rest.size())
            continue; // no key, or a key without a value
        values.insert(rest.left(space), ScriptText::trimHorizontal(rest.mid(space)));
    }

    const QString title = values.value(u"title"_s);
    if (title.isEmpty())
        return std::nullopt;

    ScriptCommand command;
    command.path = path;
    command.title = title;
    command.mode = fromString<Mode>(values.value(u"mode"_s)).value_or(Mode::silent);
    const auto optionalValue = [&](const QString& key) -> std::optional<QString> {
        const auto found = values.constFind(key);
        return found == values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    };
    command.icon = optionalValue(u"icon"_s);
    command.packageName = optionalValue(u"packageName"_s);
    command.description = optionalValue(u"description"_s);
    for (int n = 1; n <= 3; ++n) {
        const auto value = optionalValue(u"argument%1"_s.arg(n));
        if (!value)
            break;
        const auto argument = ScriptArgument::fromJson(value->toUtf8());
        if (!argument)
            break;
        command.arguments.append(*argument);
    }
    return command;
}

QList<ScriptCommand> ScriptCommand::scan(const QStringList& folders)
{
    QList<ScriptCommand> commands;
    for (const QString& given : folders) {
        const QByteArray folder = QFile::encodeName(expandTilde(given));
        DIR* dir = ::opendir(folder.constData());
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name.startsWith('.'))
                continue;
            QByteArray path = folder;
            if (!path.endsWith('/'))
                path += '/';
            path += name;
            bool whole = false;
            const auto head = headOf(path, whole);
            if (!head)
                continue;
            // A prefix cut inside a character keeps its complete characters: the stateful
            // decoder holds the cut bytes back instead of failing.
            QStringDecoder decoder(QStringConverter::Utf8,
                whole ? QStringConverter::Flag::Stateless : QStringConverter::Flag::Default);
            const QString text = decoder.decode(*head);
            if (decoder.hasError())
                continue;
            if (auto command = parse(text, QFile::decodeName(path)))
                commands.append(std::move(*command));
        }
        ::closedir(dir);
    }
    std::stable_sort(
        commands.begin(), commands.end(), [](const ScriptCommand& a, const ScriptCommand& b) {
            const int byPackage = ScriptText::compareCodePoints(
                a.packageName.value_or(QString()), b.packageName.value_or(QString()));
            if (byPackage != 0)
                return byPackage < 0;
            return ScriptText::compareCodePoints(a.title, b.title) < 0;
        });
    return commands;
}

QStringList ScriptCommand::defaultFolders()
{
    return QString::fromUtf8(BuildSettings::scriptFolders).split(u';', Qt::SkipEmptyParts);
}

QStringList ScriptCommand::folders(const Defaults& defaults)
{
    const auto stored = defaults.list(u"scripts.folders"_s);
    if (!stored)
        return defaultFolders();
    QStringList folders;
    for (const QVariant& item : *stored) {
        if (item.metaType().id() != QMetaType::QString)
            return defaultFolders();
        folders.append(item.toString());
    }
    return folders;
}

ScriptCommand::Filled ScriptCommand::fill(const QString& input) const
{
    if (arguments.isEmpty())
        return QStringList();
    QStringList parts;
    if (arguments.size() < 2) {
        parts.append(ScriptText::trimHorizontal(input));
    } else {
        for (const QString& part : input.split(u'|'))
            parts.append(ScriptText::trimHorizontal(part));
    }

    QStringList values;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const ScriptArgument& argument = arguments.at(i);
        const QString part = i < parts.size() ? parts.at(i) : QString();
        const QString name
            = argument.placeholder.isEmpty() ? u"argument %1"_s.arg(i + 1) : argument.placeholder;
        if (part.isEmpty()) {
            if (!argument.optional)
                return FillError { FillError::Kind::missing, name, {} };
            values.append(QString());
            continue;
        }
        if (argument.type == u"dropdown" && !argument.data.isEmpty()) {
            const QString folded = fold(part);
            const auto match = std::find_if(argument.data.cbegin(), argument.data.cend(),
                [&](const ScriptArgument::Choice& choice) {
                    return fold(choice.value) == folded || fold(choice.title) == folded;
                });
            if (match == argument.data.cend()) {
                QStringList titles;
                for (const auto& choice : argument.data)
                    titles.append(choice.title);
                return FillError { FillError::Kind::notAChoice, name, titles };
            }
            values.append(match->value);
            continue;
        }
        values.append(part);
    }
    while (!values.isEmpty() && values.last().isEmpty())
        values.removeLast();
    return values;
}

bool ScriptCommand::looksRisky() const
{
    static const QStringList words { u"deploy"_s, u"publish"_s, u"push"_s, u"deploie"_s,
        u"publie"_s };
    const QString folded = fold(title + u' ' + fileName());
    return std::any_of(
        words.cbegin(), words.cend(), [&](const QString& word) { return folded.contains(word); });
}
