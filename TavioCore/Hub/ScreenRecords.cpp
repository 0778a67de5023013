#include "Hub/ScreenRecords.h"

#include "Base/Json.h"
#include "Base/Text.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

using Kind = ScreenDecodingFailure::Kind;

ScreenDecodingFailure::ScreenDecodingFailure(Kind kind, QStringList path, QString detail)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_detail(std::move(detail))
{
}

QString ScreenDecodingFailure::description() const
{
    const QString head = u"Réponse des écrans connectés illisible"_s;
    const QString where = u"« "_s + m_path.join(u'.') + u" »"_s;
    switch (m_kind) {
    case Kind::keyNotFound:
        return head + u" : la clé "_s + where + u" manque."_s;
    case Kind::valueNotFound:
        return head + u" : la clé "_s + where + u" n’a pas de valeur."_s;
    case Kind::typeMismatch:
        if (m_path.isEmpty())
            return head + u" : elle n’a pas la forme attendue."_s;
        return head + u" : la clé "_s + where + u" n’a pas le type attendu."_s;
    case Kind::dataCorrupted:
        break;
    }
    return head + u" : "_s + m_detail;
}

namespace ScreenDecode {

void fail(Kind kind, const QStringList& path, const QString& detail)
{
    throw ScreenDecodingFailure(kind, path, detail);
}

QJsonObject object(const QJsonValue& value, const QStringList& path)
{
    if (value.isNull())
        fail(Kind::valueNotFound, path);
    if (!value.isObject())
        fail(Kind::typeMismatch, path);
    return value.toObject();
}

QString Reader<QString>::read(const QJsonValue& value, const QStringList& path)
{
    const auto text = JsonRead::string(value);
    if (!text)
        fail(Kind::typeMismatch, path);
    return *text;
}

bool Reader<bool>::read(const QJsonValue& value, const QStringList& path)
{
    const auto flag = JsonRead::boolean(value);
    if (!flag)
        fail(Kind::typeMismatch, path);
    return *flag;
}

qint64 Reader<qint64>::read(const QJsonValue& value, const QStringList& path)
{
    const auto whole = JsonRead::integer(value);
    if (!whole)
        fail(Kind::typeMismatch, path);
    return *whole;
}

} // namespace ScreenDecode

using ScreenDecode::optional;
using ScreenDecode::required;

QString ScreenSummary::displayName() const
{
    return name.isEmpty() ? deviceId : name;
}

ScreenSummary ScreenSummary::decode(const QJsonValue& value, const QStringList& path)
{
    const QJsonObject o = ScreenDecode::object(value, path);
    ScreenSummary result;
    result.deviceId = required<QString>(o, u"device_id"_s, path);
    result.name = required<QString>(o, u"name"_s, path);
    result.location = required<QString>(o, u"location"_s, path);
    return result;
}

QMap<QString, QString> ScreenMode::payload() const
{
    switch (kind) {
    case Kind::deck:
        return { { u"mode"_s, u"deck"_s }, { u"slideshow_id"_s, slideshowId } };
    case Kind::hub:
        return { { u"mode"_s, u"hub"_s } };
    case Kind::all:
        break;
    }
    return { { u"mode"_s, u"all"_s } };
}

bool ScreenMode::operator==(const ScreenMode& other) const
{
    return kind == other.kind && (kind != Kind::deck || slideshowId == other.slideshowId);
}

ScreenState::Slideshow ScreenState::Slideshow::decode(
    const QJsonValue& value, const QStringList& path)
{
    const QJsonObject o = ScreenDecode::object(value, path);
    Slideshow result;
    result.id = required<QString>(o, u"id"_s, path);
    result.name = required<QString>(o, u"name"_s, path);
    return result;
}

ScreenState::Command ScreenState::Command::decode(const QJsonValue& value, const QStringList& path)
{
    const QJsonObject o = ScreenDecode::object(value, path);
    return Command { required<QString>(o, u"status"_s, path) };
}

ScreenMode ScreenState::mode() const
{
    if (!kioskOverride)
        return ScreenMode::hub();
    if (kioskSelected && !kioskSelected->isEmpty())
        return ScreenMode::deck(*kioskSelected);
    return ScreenMode::all();
}

ScreenState ScreenState::decode(const QJsonValue& value, const QStringList& path)
{
    const QJsonObject o = ScreenDecode::object(value, path);
    ScreenState result;
    // The service's documented key order decides which failure is reported.
    result.name = required<QString>(o, u"name"_s, path);
    result.location = required<QString>(o, u"location"_s, path);
    result.online = required<bool>(o, u"online"_s, path);
    result.slideshows = required<QList<Slideshow>>(o, u"slideshows"_s, path);
    result.sessionActive = required<bool>(o, u"session_active"_s, path);
    result.sessionMine = required<bool>(o, u"session_mine"_s, path);
    result.kioskOverride = required<bool>(o, u"kiosk_override"_s, path);
    result.kioskSelected = optional<QString>(o, u"kiosk_selected"_s, path);
    result.lastCommand = optional<Command>(o, u"last_command"_s, path);
    return result;
}

size_t qHash(const ScreenState::Slideshow& slideshow, size_t seed)
{
    return qHashMulti(seed, slideshow.id, slideshow.name);
}

ScreenProject ScreenProject::decode(const QJsonValue& value, const QStringList& path)
{
    const QJsonObject o = ScreenDecode::object(value, path);
    ScreenProject result;
    result.id = required<qint64>(o, u"id"_s, path);
    result.name = required<QString>(o, u"name"_s, path);
    result.client = optional<QString>(o, u"client"_s, path);
    result.stage = optional<QString>(o, u"stage"_s, path);
    return result;
}

size_t qHash(const ScreenProject& project, size_t seed)
{
    return qHashMulti(seed, project.id, project.name, project.client.value_or(QString()),
        project.client.has_value(), project.stage.value_or(QString()), project.stage.has_value());
}

ScreenDocument ScreenDocument::decode(const QJsonValue& value, const QStringList& path)
{
    const QJsonObject o = ScreenDecode::object(value, path);
    ScreenDocument result;
    result.id = required<qint64>(o, u"id"_s, path);
    result.title = required<QString>(o, u"title"_s, path);
    result.number = optional<QString>(o, u"number"_s, path);
    result.recipient = optional<QString>(o, u"recipient"_s, path);
    result.hasPdf = required<bool>(o, u"has_pdf"_s, path);
    return result;
}

size_t qHash(const ScreenDocument& document, size_t seed)
{
    return qHashMulti(seed, document.id, document.title, document.number.value_or(QString()),
        document.number.has_value(), document.recipient.value_or(QString()),
        document.recipient.has_value(), document.hasPdf);
}

ScreenStep ScreenStep::decode(const QJsonValue& value, const QStringList& path)
{
    const QJsonObject o = ScreenDecode::object(value, path);
    ScreenStep result;
    result.id = required<qint64>(o, u"id"_s, path);
    result.title = required<QString>(o, u"title"_s, path);
    result.status = optional<QString>(o, u"status"_s, path);
    return result;
}

size_t qHash(const ScreenStep& step, size_t seed)
{
    return qHashMulti(
        seed, step.id, step.title, step.status.value_or(QString()), step.status.has_value());
}

ScreenFile ScreenFile::decode(const QJsonValue& value, const QStringList& path)
{
    const QJsonObject o = ScreenDecode::object(value, path);
    ScreenFile result;
    result.id = required<QString>(o, u"id"_s, path);
    result.name = required<QString>(o, u"name"_s, path);
    result.kind = required<QString>(o, u"kind"_s, path);
    return result;
}

size_t qHash(const ScreenFile& file, size_t seed)
{
    return qHashMulti(seed, file.id, file.name, file.kind);
}

ScreenShown ScreenShown::decode(const QJsonValue& value, const QStringList& path)
{
    const QJsonObject o = ScreenDecode::object(value, path);
    ScreenShown result;
    result.page = optional<qint64>(o, u"page"_s, path);
    result.pageCount = optional<qint64>(o, u"page_count"_s, path);
    result.steps = optional<QList<ScreenStep>>(o, u"steps"_s, path);
    result.tasks = optional<QList<ScreenStep>>(o, u"tasks"_s, path);
    result.files = optional<QList<ScreenFile>>(o, u"files"_s, path);
    result.commentCount = optional<qint64>(o, u"comment_count"_s, path);
    return result;
}

namespace ScreenCode {

std::optional<QString> token(const QString& from)
{
    // \z rather than $, which would also match before a final line feed.
    static const QRegularExpression pairing(u"/pair/([0-9a-f]{64})\\z"_s);
    const QRegularExpressionMatch match = pairing.match(Text::trimmed(from));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace ScreenCode

qint64 screenListPages(qint64 count, qint64 perScreen)
{
    // A size below 1 would divide by zero or count backwards.
    const qint64 size = perScreen < 1 ? 1 : perScreen;
    if (count <= 0)
        return 1;
    // count / size rounded up, without the sum that overflows near the top of the range.
    const qint64 pages = count / size + (count % size != 0 ? 1 : 0);
    return pages < 2 ? 1 : pages;
}
