#include "Tavio/Settings/HubPairingPage.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace Onboarding {

QUrl hubAddress()
{
    return QUrl(u"https://hub.vun.fr"_s);
}

QUrl hubPairingPage(const QString& state)
{
    QUrl page = hubAddress();
    page.setPath(u"/index.php"_s);
    QUrlQuery query;
    query.addQueryItem(u"option"_s, u"com_connect"_s);
    query.addQueryItem(u"view"_s, u"tavio"_s);
    query.addQueryItem(u"state"_s, state);
    page.setQuery(query);
    return page;
}

} // namespace Onboarding
