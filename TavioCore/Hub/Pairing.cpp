#include "Hub/Pairing.h"

#include "Base/BuildSettings.h"
#include "Base/Json.h"
#include "Base/Text.h"
#include "Hub/HubPaths.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

bool isCodeCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
        || u == u'-' || u == u'_';
}

bool onlyCodeCharacters(const QString& text)
{
    return std::all_of(text.begin(), text.end(), isCodeCharacter);
}

struct QueryItem {
    QString name;
    std::optional<QString> value; // absent for an item written without "="
};

// The query items of a link, in order, names and values percent-decoded ("+" stays "+").
QList<QueryItem> queryItems(const QString& query)
{
    QList<QueryItem> items;
    for (const QString& part : query.split(u'&')) {
        const qsizetype equals = part.indexOf(u'=');
        const auto decode
            = [](const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); };
        if (equals < 0)
            items.append({ decode(part), std::nullopt });
        else
            items.append({ decode(part.left(equals)), decode(part.mid(equals + 1)) });
    }
    return items;
}

// The value of the first item of that name; an item without a value counts as absent.
std::optional<QString> firstValue(const QList<QueryItem>& items, const QString& name)
{
    for (const QueryItem& item : items)
        if (item.name == name)
            return item.value;
    return std::nullopt;
}

} // namespace

QString PairingFailure::description() const
{
    switch (m_kind) {
    case Kind::untrustedHub:
        return u"Lien refusé : %1 n'est pas Orbeline."_s.arg(
            m_payload.isEmpty() ? u"adresse"_s : m_payload);
    case Kind::badResponse:
        return u"Réponse de Orbeline incomplète (%1)."_s.arg(m_payload);
    case Kind::notAPairingLink:
    case Kind::badCode:
        break;
    }
    return u"Lien de connexion invalide. Reclique sur « Connecter Tavio » dans Orbeline."_s;
}

namespace Pairing {

const QSet<QString>& trustedHubs()
{
    static const QSet<QString> hosts = [] {
        QSet<QString> set;
        for (const QString& host : QString::fromUtf8(BuildSettings::trustedHubs).split(u';')) {
            const QString clean = host.trimmed().toLower();
            if (!clean.isEmpty())
                set.insert(clean);
        }
        return set;
    }();
    return hosts;
}

QString exchangePath()
{
    return u'/' + HubPaths::api(HubPaths::pairing());
}

std::optional<QUrl> httpsAddress(const QString& text)
{
    // QUrl lower-cases the scheme: the raw text must already say "https".
    if (!text.startsWith(u"https://"_s))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

Link parse(const QString& link)
{
    // Scheme and host are compared as written: QUrl would lower-case them.
    const QString prefix = u"tavio://"_s;
    if (!link.startsWith(prefix))
        throw PairingFailure::notAPairingLink();
    const qsizetype authorityEnd = [&] {
        for (qsizetype i = prefix.size(); i < link.size(); ++i)
            if (link.at(i) == u'/' || link.at(i) == u'?' || link.at(i) == u'#')
                return i;
        return link.size();
    }();
    if (link.mid(prefix.size(), authorityEnd - prefix.size()) != u"pair"_s)
        throw PairingFailure::notAPairingLink();
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || !url.hasQuery())
        throw PairingFailure::notAPairingLink();
    const QList<QueryItem> items = queryItems(url.query(QUrl::FullyEncoded));
    if (items.isEmpty()
        || (items.size() == 1 && items.first().name.isEmpty() && !items.first().value))
        throw PairingFailure::notAPairingLink();

    const std::optional<QString> hub = firstValue(items, u"hub"_s);
    const std::optional<QUrl> hubURL = httpsAddress(hub.value_or(QString()));
    if (!hubURL)
        throw PairingFailure::untrustedHub(hub.value_or(QString()));
    const QString host = hubURL->host().toLower();
    if (!trustedHubs().contains(host))
        throw PairingFailure::untrustedHub(host);

    const std::optional<QString> code = firstValue(items, u"code"_s);
    if (!code || Text::length(*code) < 16 || Text::length(*code) > 256
        || !onlyCodeCharacters(*code))
        throw PairingFailure::badCode();

    QUrl hubAddress;
    hubAddress.setScheme(u"https"_s);
    hubAddress.setHost(host);
    return Link { hubAddress, *code, firstValue(items, u"state"_s) };
}

Settings settings(const QByteArray& reply)
{
    const std::optional<QJsonObject> document = JsonRead::object(reply);
    if (!document)
        throw PairingFailure::badResponse(u"réponse illisible"_s);
    const QJsonObject object = *document;

    const QJsonValue server = object.value(u"server"_s);
    if (!server.isString() || !httpsAddress(server.toString()))
        throw PairingFailure::badResponse(u"serveur de notifications invalide"_s);

    QStringList topics;
    const QJsonValue topicsValue = object.value(u"topics"_s);
    if (topicsValue.isArray()) {
        const QJsonArray array = topicsValue.toArray();
        const bool allTexts = std::all_of(
            array.begin(), array.end(), [](const QJsonValue& v) { return v.isString(); });
        if (allTexts)
            for (const QJsonValue& topic : array)
                if (isTopic(topic.toString()))
                    topics.append(topic.toString());
    }
    if (topics.isEmpty())
        throw PairingFailure::badResponse(u"aucun sujet de notification"_s);

    const QJsonValue tokenValue = object.value(u"token"_s);
    const QString token = tokenValue.toString();
    // ntfy puts "tk_" in front of every access token it issues.
    const bool goodToken = tokenValue.isString() && token.startsWith(u"tk_"_s)
        && Text::length(token) >= 10
        && std::none_of(token.begin(), token.end(), [](QChar c) { return c.isSpace(); });
    if (!goodToken)
        throw PairingFailure::badResponse(u"jeton manquant"_s);

    Settings settings;
    settings.server = server.toString();
    if (settings.server.endsWith(u'/'))
        settings.server.chop(1);
    settings.topics = topics;
    settings.token = token;
    const QJsonValue apiToken = object.value(u"apiToken"_s);
    if (apiToken.isString() && !apiToken.toString().isEmpty())
        settings.apiToken = apiToken.toString();
    const QJsonValue user = object.value(u"user"_s);
    if (user.isString())
        settings.user = user.toString();
    return settings;
}

bool isTopic(const QString& text)
{
    return !text.isEmpty() && text.size() <= 64 && onlyCodeCharacters(text);
}

} // namespace Pairing
