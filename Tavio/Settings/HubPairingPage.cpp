/*
 * Takes the hub address from the build settings and derives the pairing link from it, with the
 * state in its query.
 */
#include "Tavio/Settings/HubPairingPage.h"

#include "Base/BuildSettings.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace Onboarding {

QUrl hubAddress()
{
    return QUrl(QString::fromUtf8(BuildSettings::hubDefaultURL));
}

QUrl hubPairingPage(const QString& state)
{
    QUrl page = hubAddress();
    // Replaces whatever path the built-in address has.
    page.setPath(u"/index.php"_s);
    QUrlQuery query;
    query.addQueryItem(u"option"_s, u"com_connect"_s);
    query.addQueryItem(u"view"_s, u"tavio"_s);
    query.addQueryItem(u"state"_s, state);
    page.setQuery(query);
    return page;
}

} // namespace Onboarding
