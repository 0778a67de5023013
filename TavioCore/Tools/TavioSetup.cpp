#include "Tools/TavioSetup.h"

#include "Base/BuildSettings.h"
#include "Base/FileStore.h"
#include "Base/Json.h"
#include "Base/PlainName.h"
#include "Base/TavioHome.h"
#include "Base/Text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

QString title(VunApp app)
{
    QString raw = toString(app);
    if (!raw.isEmpty())
        raw[0] = raw[0].toUpper();
    return raw;
}

bool isAllowedAddress(const QString& address)
{
    // With Unicode properties, \s also takes the no-break space and the other Unicode spaces.
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[a-z]{2,}$"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(address).hasMatch();
}

std::optional<qint64> missionOf(const QJsonValue& value)
{
    const auto number = JsonRead::integerOrText(value);
    if (number && *number >= 1)
        return number;
    return std::nullopt;
}

std::optional<QuickLink> linkOf(const QJsonObject& object)
{
    const QJsonValue nameValue = object.value(u"name"_s);
    const QJsonValue urlValue = object.value(u"url"_s);
    if (!nameValue.isString() || !urlValue.isString())
        return std::nullopt;
    const QString name = trimSpacesAndTabs(nameValue.toString());
    if (name.isEmpty() || Text::length(name) > 80)
        return std::nullopt;
    const QString url = urlValue.toString();
    if (!TavioSetup::isAllowedLink(url))
        return std::nullopt;
    QuickLink link { name, url, std::nullopt };
    const QJsonValue app = object.value(u"app"_s);
    if (app.isString() && !app.toString().isEmpty())
        link.app = app.toString();
    return link;
}

} // namespace

QList<VunApp> TavioSetup::installable()
{
    return { VunApp::odrin, VunApp::quennel, VunApp::elvane, VunApp::garno, VunApp::marjolet,
        VunApp::nyra };
}

QString TavioSetup::defaultReportTo()
{
    return QString::fromUtf8(BuildSettings::reportTo);
}

QString TavioSetup::url()
{
    return TavioHome::file(u"setup.json"_s);
}

bool TavioSetup::isAllowedLink(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return !url.host().isEmpty();
    if (fromString<VunApp>(scheme))
        return url.host() == u"open";
    return false;
}

bool TavioSetup::isAllowedOpener(const QString& opener)
{
    if (opener.toLower().startsWith(u"https://")) {
        const QUrl url(opener, QUrl::StrictMode);
        return url.isValid() && !url.host().isEmpty();
    }
    if (opener.isEmpty() || Text::length(opener) > 60 || opener.contains(u"://"))
        return false;
    // An application's name: never a path, nor something a path could be made of.
    if (opener.contains(u'/') || opener.contains(u'\\') || opener.contains(QChar(0)))
        return false;
    return !opener.startsWith(u'.') && !opener.startsWith(u'~');
}

bool TavioSetup::isAllowedSourceName(const QString& name)
{
    return isPlainName(name);
}

std::optional<TavioSetup> TavioSetup::parse(const QByteArray& body)
{
    const std::optional<QJsonObject> document = JsonRead::object(body);
    if (!document)
        return std::nullopt;
    QJsonObject root = *document;
    if (const QJsonValue data = root.value(u"data"_s); data.isObject()) {
        const QJsonValue attributes = data.toObject().value(u"attributes"_s);
        root = attributes.isObject() ? attributes.toObject() : data.toObject();
    }

    TavioSetup setup;

    if (const QJsonValue links = root.value(u"links"_s); links.isArray()) {
        const QJsonArray array = links.toArray();
        const bool allObjects = std::all_of(
            array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); });
        QList<QuickLink> kept;
        for (qsizetype i = 0; allObjects && i < array.size() && kept.size() < 50; ++i) {
            if (const auto link = linkOf(array.at(i).toObject()))
                kept.append(*link);
        }
        if (!kept.isEmpty())
            setup.links = kept;
    }

    if (const QJsonValue apps = root.value(u"apps"_s); apps.isObject()) {
        const QJsonObject object = apps.toObject();
        QMap<QString, QString> kept;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                continue;
            const QString opener = it.value().toString();
            if (isAllowedSourceName(it.key()) && isAllowedOpener(opener))
                kept.insert(it.key(), opener);
        }
        if (!kept.isEmpty())
            setup.apps = kept;
    }

    if (const QJsonValue to = root.value(u"report_to"_s); to.isString()) {
        const QString address = trimSpacesAndTabs(to.toString());
        if (Text::length(address) <= 120 && isAllowedAddress(address))
            setup.reportTo = address;
    }

    setup.reportMission = missionOf(root.value(u"report_mission"_s));

    if (const QJsonValue install = root.value(u"install"_s); install.isArray()) {
        QList<VunApp> kept;
        for (const QJsonValue& item : install.toArray()) {
            if (!item.isString())
                continue;
            const QString wanted = trimSpacesAndTabs(item.toString()).toLower();
            std::optional<VunApp> app = fromString<VunApp>(wanted);
            if (!app) {
                for (VunApp candidate : allVunApps()) {
                    if (title(candidate).toLower() == wanted) {
                        app = candidate;
                        break;
                    }
                }
            }
            if (app && installable().contains(*app) && !kept.contains(*app))
                kept.append(*app);
        }
        if (!kept.isEmpty()) {
            QStringList names;
            for (VunApp app : kept)
                names.append(toString(app));
            setup.install = names;
        }
    }
    return setup;
}

QByteArray TavioSetup::encoded() const
{
    Json root = Json::object();
    if (apps) {
        Json object = Json::object();
        for (auto it = apps->cbegin(); it != apps->cend(); ++it)
            object.insert(it.key(), it.value());
        root.insert(u"apps"_s, object);
    }
    if (install) {
        Json array = Json::array();
        for (const QString& name : *install)
            array.append(name);
        root.insert(u"install"_s, array);
    }
    if (links) {
        Json array = Json::array();
        for (const QuickLink& link : *links)
            array.append(link.toJson());
        root.insert(u"links"_s, array);
    }
    root.insertIf(u"report_mission"_s, reportMission);
    root.insertIf(u"report_to"_s, reportTo);
    JsonFormat format;
    format.pretty = true;
    format.sortKeys = true;
    return JsonWriter::write(root, format);
}

namespace {

// The copy as stored; nothing when any key there does not hold its type.
std::optional<TavioSetup> decodeSetup(const QByteArray& bytes)
{
    const std::optional<QJsonObject> document = JsonRead::object(bytes);
    if (!document)
        return std::nullopt;
    const QJsonObject root = *document;
    TavioSetup setup;
    if (root.contains(u"apps"_s)) {
        const QJsonValue value = root.value(u"apps"_s);
        if (!value.isObject())
            return std::nullopt;
        QMap<QString, QString> apps;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            apps.insert(it.key(), it.value().toString());
        }
        setup.apps = apps;
    }
    // A key that is there must hold its type, null included.
    if (root.contains(u"install"_s)) {
        setup.install = JsonRead::strings(root.value(u"install"_s));
        if (!setup.install)
            return std::nullopt;
    }
    if (root.contains(u"links"_s)) {
        setup.links = JsonRead::list(root.value(u"links"_s), &QuickLink::fromJson);
        if (!setup.links)
            return std::nullopt;
    }
    if (root.contains(u"report_mission"_s)) {
        const auto mission = JsonRead::integer(root.value(u"report_mission"_s));
        if (!mission)
            return std::nullopt;
        setup.reportMission = mission;
    }
    if (root.contains(u"report_to"_s)) {
        setup.reportTo = JsonRead::string(root.value(u"report_to"_s));
        if (!setup.reportTo)
            return std::nullopt;
    }
    return setup;
}

FileStore::Store fileOf(const QString& path)
{
    // A copy of what the hub gave: a damaged one is set aside and written anew.
    return { path,
        [](const QByteArray& bytes) -> std::optional<QString> {
            if (decodeSetup(bytes))
                return std::nullopt;
            QString reason;
            if (!JsonRead::object(bytes, &reason))
                return reason;
            return u"une clé n'a pas le type attendu"_s;
        },
        FileStore::Store::Damaged::setAside };
}

} // namespace

void TavioSetup::save(const QString& path) const
{
    FileStore::write(fileOf(path), encoded());
}

TavioSetup TavioSetup::load(const QString& path)
{
    const FileStore::Read read = FileStore::read(path);
    if (!read.ok())
        return {};
    return decodeSetup(read.bytes).value_or(TavioSetup {});
}

QList<TavioSetup::Install> TavioSetup::installList(const QSet<VunApp>& installed) const
{
    QList<Install> list;
    if (!install)
        return list;
    for (const QString& name : *install) {
        if (const auto app = fromString<VunApp>(name))
            list.append({ *app, installed.contains(*app) });
    }
    return list;
}

QList<QuickLink> TavioSetup::newLinks(const QSet<QString>& alreadyGiven) const
{
    QList<QuickLink> fresh;
    if (!links)
        return fresh;
    for (const QuickLink& link : *links) {
        if (!alreadyGiven.contains(link.url.toLower()))
            fresh.append(link);
    }
    return fresh;
}

SourcesConfig TavioSetup::merged(const SourcesConfig& config) const
{
    if (!apps || apps->isEmpty())
        return config;
    SourcesConfig copy = config;
    QMap<QString, QString> map = *apps;
    if (config.apps) {
        // The user's own openers win.
        for (auto it = config.apps->cbegin(); it != config.apps->cend(); ++it)
            map.insert(it.key(), it.value());
    }
    copy.apps = map;
    return copy;
}

QList<QuickLink> starterLinks(const std::optional<QUrl>& elvaneSandbox)
{
    QList<QuickLink> links {
        { u"Orbeline"_s, QString::fromUtf8(BuildSettings::hubDefaultURL), std::nullopt },
        { u"Gmail"_s, u"https://mail.google.com/"_s, std::nullopt },
        { u"Agenda"_s, u"https://calendar.google.com/"_s, std::nullopt },
        { u"Drive"_s, u"https://drive.google.com/"_s, std::nullopt },
        { u"Chercher dans Drive"_s, u"https://drive.google.com/drive/search?q={argument}"_s,
            std::nullopt },
        { u"Adobe Creative Cloud"_s, u"https://creativecloud.adobe.com/"_s, std::nullopt },
    };
    if (elvaneSandbox)
        links.append({ u"Elvane \u00B7 Bac à sable"_s, elvaneSandbox->toString(QUrl::FullyEncoded),
            std::nullopt });
    return links;
}
