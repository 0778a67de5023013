#include "VunKit/VunLink.h"

#include <QUrlQuery>

namespace VunLink {

QUrl url(const VunRef& ref, std::optional<VunApp> app)
{
    QUrl link;
    link.setScheme(scheme(app.value_or(home(ref.kind()))));
    link.setHost(QStringLiteral("open"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ref"), ref.description());
    link.setQuery(query);
    return link;
}

std::optional<VunRef> ref(const QUrl& url)
{
    // QUrl keeps schemes and hosts in lower case, as RFC 3986 lets it.
    const QString urlScheme = url.scheme();
    if (urlScheme == u"vun")
        return VunRef::parse(url.toString(QUrl::FullyEncoded));
    if (!fromString<VunApp>(urlScheme))
        return std::nullopt;
    if (url.host() != u"open")
        return std::nullopt;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& [name, value] : items) {
        // The first "ref" decides, even when it has no value.
        if (name == u"ref")
            return VunRef::parse(value);
    }
    return std::nullopt;
}

} // namespace VunLink
