#include "Time/ThemeStore.h"

#include "Base/Failure.h"
#include "Base/FileStore.h"
#include "Base/Json.h"
#include "Base/TavioHome.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcTime, "fr.vun.tavio.time")

std::optional<QList<ThemeRule>> decode(const QByteArray& bytes, QString* why = nullptr)
{
    const auto parsed = JsonRead::array(bytes, why);
    if (!parsed)
        return std::nullopt;
    QList<ThemeRule> rules;
    const QJsonArray array = *parsed;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const auto rule = ThemeRule::fromJson(array.at(i));
        if (!rule) {
            if (why)
                *why
                    = u"le thème n° %1 n'a pas de « name » et de « keywords » valides"_s.arg(i + 1);
            return std::nullopt;
        }
        rules.append(*rule);
    }
    return rules;
}

QByteArray encode(const QList<ThemeRule>& rules)
{
    Json array = Json::array();
    for (const ThemeRule& rule : rules)
        array.append(rule.toJson());
    JsonFormat format;
    format.pretty = true;
    return JsonWriter::write(array, format) + '\n';
}

QString trimmedBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

ThemeStore ThemeStore::standard()
{
    return ThemeStore(TavioHome::file(u"themes.json"_s));
}

QList<ThemeRule> ThemeStore::defaultThemes()
{
    return {
        { u"Ternavia"_s, { u"ternavia"_s } },
        { u"Infra VUN"_s, { u"vun-observe"_s, u"vun-mail"_s, u"hetzner"_s, u"nginx"_s } },
        { u"Veille sécurité"_s, { u"cve"_s, u"veille"_s } },
        { u"Tavio"_s, { u"tavio"_s } },
    };
}

std::optional<QString> ThemeStore::problem(const QByteArray& bytes)
{
    QString why;
    if (decode(bytes, &why))
        return std::nullopt;
    return why;
}

QList<ThemeRule> ThemeStore::load() const
{
    const FileStore::Read file = FileStore::read(m_path);
    if (file.state == FileStore::Read::State::Missing) {
        const QList<ThemeRule> defaults = defaultThemes();
        try {
            // Only while still missing: another writer may have made it since the read.
            FileStore::update({ m_path, &ThemeStore::problem }, [&](const FileStore::Current& now) {
                return now.state == FileStore::Current::State::Missing
                    ? std::optional<QByteArray>(encode(defaults))
                    : std::nullopt;
            });
        } catch (const Failure& failure) {
            // The defaults apply all the same; the next load tries again.
            qCInfo(lcTime).noquote() << "default themes not written:" << failure.description();
        }
        return defaults;
    }
    if (!file.ok())
        return {};
    return decode(file.bytes).value_or(QList<ThemeRule>());
}

QList<ThemeRule> ThemeStore::loadStrict() const
{
    const FileStore::Read file = FileStore::read(m_path);
    const QString name = QFileInfo(m_path).fileName();
    if (file.state == FileStore::Read::State::Missing)
        return {};
    if (!file.ok())
        throw MessageFailure(u"%1 est illisible (%2)"_s.arg(name, file.reason));
    QString why;
    const auto rules = decode(file.bytes, &why);
    if (!rules)
        throw MessageFailure(u"%1 est illisible (%2)"_s.arg(name, why));
    return *rules;
}

void ThemeStore::save(const QList<ThemeRule>& rules) const
{
    QList<ThemeRule> cleaned;
    for (const ThemeRule& rule : rules) {
        const QString name = trimmedBlanks(rule.name);
        if (name.isEmpty())
            continue;
        ThemeRule kept { name, {} };
        for (const QString& keyword : rule.keywords)
            if (const QString word = trimmedBlanks(keyword); !word.isEmpty())
                kept.keywords.append(word);
        cleaned.append(kept);
    }
    FileStore::write({ m_path, &ThemeStore::problem }, encode(cleaned));
}
