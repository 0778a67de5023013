#include "Tavio/Launch/Pins.h"

#include "Base/Clock.h"
#include "Base/Failure.h"
#include "Platform/Pasteboard.h"
#include "Platform/Workspace.h"
#include "Platform/WorkspaceLinks.h"
#include "Tavio/Tools/UsageRecorder.h"

#include <algorithm>

Pins::Pins(PinnedLinks store, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_links(m_store.load())
{
}

void Pins::setLinks(const QList<QuickLink>& links)
{
    if (m_links == links)
        return;
    m_links = links;
    Q_EMIT linksChanged();
}

bool Pins::contains(const QuickLink& link) const
{
    return std::any_of(m_links.cbegin(), m_links.cend(),
        [&link](const QuickLink& pinned) { return pinned.url == link.url; });
}

void Pins::open(const QuickLink& link, const PinServices& services) const
{
    // The lookup takes the desktop id, then the displayed name, and refuses names that are
    // paths; a target refuses local files and scripts, as every other opened link does.
    const std::optional<QuickLink::Target> target = link.target({}, services.pasteboard.text(),
        services.clock.now(), WorkspaceLinks::applications(services.workspace));
    if (!target) {
        if (services.beep)
            services.beep();
        return;
    }
    if (services.usage)
        services.usage->openedLink(target->url.toString(QUrl::FullyEncoded));
    if (target->application && services.workspace.open(target->url, *target->application))
        return;
    if (!services.workspace.open(target->url) && services.beep)
        services.beep();
}

bool Pins::unpin(const QuickLink& link, const std::function<void()>& beep)
{
    try {
        m_store.toggle(link);
    } catch (const Failure&) {
        if (beep)
            beep();
        return false;
    }
    setLinks(m_store.load());
    return true;
}
