#include "Tavio/Launch/Family.h"

#include "Family/WaitingAnswers.h"
#include "Hub/HubClient.h"
#include "Launch/RecentRefs.h"
#include "Platform/Workspace.h"
#include "VunKit/VunApp.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcNotch, "fr.vun.tavio.notch")
} // namespace

bool Family::open(Workspace& workspace, const FamilyButton& button,
    const std::function<void()>& beep, const QDateTime& now)
{
    const std::optional<QString> entry = workspace.application(bundleID(button.app));
    if (!entry) {
        if (beep)
            beep();
        return false;
    }
    const std::optional<QUrl> url = button.url();
    if (!url) {
        workspace.open(QUrl(), *entry);
        return true;
    }
    workspace.open(*url, *entry);
    RecentRefs::standard().record(*url, button.title, now);
    return true;
}

QCoro::Task<std::optional<FamilyAnswer>> Family::waiting(HubClient& hub)
{
    if (!hub.isConnected())
        co_return std::nullopt;
    std::optional<qint64> messages;
    try {
        QCoro::Task<QList<WaitingMessage>> reading = hub.waitingMessages();
        messages = (co_await reading).size();
    } catch (const std::exception& error) {
        qCInfo(lcNotch) << "waiting messages unread:" << error.what();
    }
    std::optional<qint64> tickets;
    try {
        QCoro::Task<QList<OrbelineTicket>> reading = hub.openTickets();
        tickets = (co_await reading).size();
    } catch (const std::exception& error) {
        qCInfo(lcNotch) << "open tickets unread:" << error.what();
    }
    std::optional<qint64> bugs;
    try {
        QCoro::Task<QList<OpenBug>> reading = hub.openBugs();
        bugs = (co_await reading).size();
    } catch (const std::exception& error) {
        qCInfo(lcNotch) << "open bugs unread:" << error.what();
    }
    co_return waitingSummary(messages, tickets, bugs);
}
