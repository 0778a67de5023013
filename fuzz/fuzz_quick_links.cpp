// Feeds arbitrary bytes to the quick-link import (Raycast exports and the store's own file),
// then opens each link read.
#include "Fuzz.h"
#include "VunLinks/LinkFailure.h"
#include "VunLinks/QuickLink.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QList<QuickLink> links;
    try {
        links = parseQuickLinks(Fuzz::bytes(data, size));
    } catch (const LinkFailure& failure) {
        Fuzz::check(!failure.description().isEmpty(), "a refused import says why");
        return 0;
    }
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    const QuickLink::ApplicationLookup lookup = [](const QString& name) -> std::optional<QString> {
        if (name == u"firefox")
            return u"/usr/share/applications/firefox.desktop"_s;
        return std::nullopt;
    };
    for (const QuickLink& link : std::as_const(links)) {
        const auto back = QuickLink::fromJson(link.toJson().toQt());
        Fuzz::check(back && *back == link, "an imported link reads back unchanged");
        QuickLink::problem(link.url);
        const QStringList arguments(link.argumentNames().size(), u"a b/{c}"_s);
        const auto target = link.target(arguments, u"presse-papiers"_s, now, lookup);
        if (!target)
            continue;
        // Imports never hand a local file, a script or this program's own links to the desktop.
        const QString scheme = target->url.scheme().toLower();
        for (const char* forbidden : { "file", "javascript", "data", "tavio", "about" })
            Fuzz::check(scheme != QLatin1String(forbidden), "an opened link has an allowed scheme");
    }
    return 0;
}
