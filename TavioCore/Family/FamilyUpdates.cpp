#include "Family/FamilyUpdates.h"

#include "Base/Decimal.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QXmlStreamReader>

#include <QCoroNetworkReply>

using namespace Qt::StringLiterals;

namespace {

const QString versionName = u"sparkle:shortVersionString"_s;

bool isVersionChar(QChar c)
{
    return Decimal::isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.'
        || c == u'-';
}

// After optional white space, a digit and the ASCII letters, digits, dots and hyphens after it.
std::optional<QString> versionIn(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i == text.size() || !Decimal::isDigit(text[i]))
        return std::nullopt;
    const qsizetype start = i;
    while (i < text.size() && isVersionChar(text[i]))
        ++i;
    return text.mid(start, i - start);
}

QString capitalised(const QString& name)
{
    return name.left(1).toUpper() + name.mid(1).toLower();
}

} // namespace

QUrl FamilyUpdates::feedBase()
{
    return QUrl(u"https://updates.vun.fr/"_s);
}

QUrl FamilyUpdates::downloadBase()
{
    return QUrl(u"https://releases.vun.fr/"_s);
}

QUrl appcastURL(VunApp app, const QUrl& base)
{
    return base.resolved(QUrl(toString(app) + u"/appcast.xml"_s));
}

QUrl downloadURL(VunApp app, const QUrl& base)
{
    const QString name = toString(app);
    return base.resolved(QUrl(name + u'/' + capitalised(name) + u".zip"_s));
}

QString updateRouteKey()
{
    return u"VunUpdateRoute"_s;
}

bool declaresUpdateRoute(const std::optional<QVariantMap>& info)
{
    if (!info)
        return false;
    const QVariant value = info->value(updateRouteKey());
    return value.typeId() == QMetaType::Bool && value.toBool();
}

std::optional<QString> latestVersion(const QByteArray& appcast)
{
    // Decoded first, so bad bytes become replacement characters instead of stopping the reader.
    QXmlStreamReader reader(QString::fromUtf8(appcast));
    // The prefix is matched as written; a feed that never declares it still reads.
    reader.setNamespaceProcessing(false);
    QList<QString> versions;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute& attribute : reader.attributes())
            if (attribute.qualifiedName() == versionName)
                if (const auto version = versionIn(attribute.value().toString()))
                    versions.append(*version);
        if (reader.qualifiedName() == versionName) {
            const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
            // Text cut off by a break in the feed may be a shorter version than was meant.
            if (!reader.hasError())
                if (const auto version = versionIn(text))
                    versions.append(*version);
        }
    }
    if (versions.isEmpty())
        return std::nullopt;
    QString highest = versions.first();
    for (const QString& version : versions)
        if (isOlder(highest, version))
            highest = version;
    return highest;
}

bool isOlder(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (Decimal::isDigit(a[i]) && Decimal::isDigit(b[j])) {
            // Compared as numbers of any length: leading zeros dropped, then length, then digits.
            const qsizetype endA = i + Decimal::leadingDigits(QStringView(a).sliced(i));
            const qsizetype endB = j + Decimal::leadingDigits(QStringView(b).sliced(j));
            while (i + 1 < endA && a[i] == u'0')
                ++i;
            while (j + 1 < endB && b[j] == u'0')
                ++j;
            const qsizetype lengthA = endA - i;
            const qsizetype lengthB = endB - j;
            if (lengthA != lengthB)
                return lengthA < lengthB;
            const int order
                = QStringView(a).mid(i, lengthA).compare(QStringView(b).mid(j, lengthB));
            if (order != 0)
                return order < 0;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return a[i].unicode() < b[j].unicode();
        ++i;
        ++j;
    }
    return i == a.size() && j < b.size();
}

QString toString(FamilyAppState state)
{
    switch (state) {
    case FamilyAppState::notInstalled:
        return u"notInstalled"_s;
    case FamilyAppState::upToDate:
        return u"upToDate"_s;
    case FamilyAppState::updateAvailable:
        return u"updateAvailable"_s;
    case FamilyAppState::unknown:
        break;
    }
    return u"unknown"_s;
}

template<> std::optional<FamilyAppState> fromString<FamilyAppState>(const QString& text)
{
    for (FamilyAppState state : { FamilyAppState::notInstalled, FamilyAppState::upToDate,
             FamilyAppState::updateAvailable, FamilyAppState::unknown })
        if (toString(state) == text)
            return state;
    return std::nullopt;
}

FamilyAppState familyAppState(
    const std::optional<QString>& installed, const std::optional<QString>& latest)
{
    if (!installed)
        return FamilyAppState::notInstalled;
    if (!latest)
        return FamilyAppState::unknown;
    return isOlder(*installed, *latest) ? FamilyAppState::updateAvailable
                                        : FamilyAppState::upToDate;
}

QString toString(FamilyAction::Kind kind)
{
    switch (kind) {
    case FamilyAction::Kind::openURL:
        return u"openURL"_s;
    case FamilyAction::Kind::browse:
        return u"browse"_s;
    case FamilyAction::Kind::checkHere:
        return u"checkHere"_s;
    case FamilyAction::Kind::openApp:
        break;
    }
    return u"openApp"_s;
}

FamilyAction familyAction(VunApp app, FamilyAppState state, const QSet<VunApp>& updateRoute)
{
    if (state == FamilyAppState::notInstalled)
        return FamilyAction::browse(downloadURL(app));
    if (app == VunApp::tavio)
        return FamilyAction::checkHere();
    if (updateRoute.contains(app))
        return FamilyAction::openURL(QUrl(scheme(app) + u"://update"_s));
    return FamilyAction::openApp();
}

QCoro::Task<std::optional<QString>> fetchLatestVersion(
    VunApp app, QNetworkAccessManager& network, QUrl base, int timeoutMs)
{
    QNetworkRequest request(appcastURL(app, base));
    request.setTransferTimeout(timeoutMs);
    QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(network.get(request));
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() != 200)
        co_return std::nullopt;
    co_return latestVersion(reply->readAll());
}
