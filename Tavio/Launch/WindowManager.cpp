#include "Tavio/Launch/WindowManager.h"

#include "Platform/Windows.h"
#include "Tavio/Support/Informer.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

qint64 area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// The screen that holds the larger part of the window; the earlier one on a tie.
qsizetype screenOf(const QRect& window, const QList<ScreenArea>& screens)
{
    qsizetype best = 0;
    qint64 bestArea = -1;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const qint64 shared = area(screens.at(i).frame.intersected(window));
        if (shared > bestArea) {
            best = i;
            bestArea = shared;
        }
    }
    return best;
}

// The target in the desktop's coordinates (origin top left). The placements are worked out with
// the origin at the bottom left, the main screen's height turning one into the other.
QRect target(WindowAction action, const QRect& window, const QList<ScreenArea>& screens)
{
    const int height = screens.first().frame.height();
    const qsizetype on = screenOf(window, screens);
    const QRect current = flipped(window, height);
    const QRect here = flipped(screens.at(on).visible, height);
    if (action == WindowAction::nextScreen) {
        const QRect there = flipped(screens.at((on + 1) % screens.size()).visible, height);
        return flipped(moved(current, here, there), height);
    }
    return flipped(frame(action, here, current), height);
}

} // namespace

QCoro::Task<bool> WindowManager::perform(Windows& windows, WindowAction action,
    std::optional<FrontApplication> app, Informer* assistant, QObject* context)
{
    const QPointer<QObject> guard(context);
    if (!windows.available()) {
        if (assistant)
            assistant->inform(u"Placement des fenêtres indisponible"_s,
                u"Tavio ne range les fenêtres que dans une session X11."_s, true);
        co_return false;
    }
    if (!app || app->pid == 0 || app->pid == QCoreApplication::applicationPid())
        co_return false;
    const std::optional<FocusedWindow> window = windows.focused();
    if (!window || window->pid != app->pid)
        co_return false;
    const QList<ScreenArea> screens = windows.screens();
    if (screens.isEmpty())
        co_return false;
    const std::optional<QRect> found = windows.frame(window->id);
    if (!found)
        co_return false;
    QRect before = *found;
    if (action == WindowAction::nextScreen && screens.size() < 2)
        co_return false;
    const QRect wanted = target(action, before, screens);
    if (wanted == before)
        co_return true;
    QElapsedTimer waited;
    waited.start();
    // A maximised window first leaves that state, which gives it its decorations back: the
    // request counts them only once they are there.
    if (windows.maximized(window->id)) {
        if (!windows.unmaximize(window->id))
            co_return false;
        while (windows.maximized(window->id)) {
            if (waited.elapsed() >= settleTime.count())
                co_return false;
            QCoro::Task<> pause = QCoro::sleepFor(10ms);
            co_await pause;
            if (context && !guard)
                co_return false;
        }
        const std::optional<QRect> restored = windows.frame(window->id);
        if (!restored)
            co_return false;
        before = *restored;
        if (before == wanted)
            co_return true;
    }
    if (!windows.setFrame(window->id, wanted))
        co_return false;

    // The window manager moves the window when it gets to it, or not at all: it is read back
    // until its place or its size is the one asked for.
    for (;;) {
        const std::optional<QRect> now = windows.frame(window->id);
        if (!now)
            co_return false;
        if (*now != before && (now->topLeft() == wanted.topLeft() || now->size() == wanted.size()))
            co_return true;
        if (waited.elapsed() >= settleTime.count())
            co_return false;
        QCoro::Task<> pause = QCoro::sleepFor(20ms);
        co_await pause;
        if (context && !guard)
            co_return false;
    }
}

void WindowManager::cleanUpDesktop(Informer& assistant)
{
    assistant.inform(
        u"Icônes non rangées"_s, u"Ce bureau ne range pas ses icônes sur demande."_s, true);
}
