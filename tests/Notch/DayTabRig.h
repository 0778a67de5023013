#pragma once

// The real assistant over doubles of the desktop, with a front window, a scripted agent runner
// and a scripted work hub, for the day tab and its timer views.
#include "../Assistant/AssistantRig.h"

#include "Hub/HubPaths.h"
#include "Runner/RunnerClient.h"
#include "Tavio/Support/OnboardingOpener.h"
#include "support/FakeWindows.h"
#include "support/HttpServer.h"

#include <QApplication>
#include <QWidget>

struct FakeOnboarding final : OnboardingOpener {
    void show() override { ++shown; }
    int shown = 0;
};

struct DayTabRig : AssistantRig {
    static inline const QString projectsPath = QStringLiteral("/api/v1/projects");
    static inline const QString homePath
        = QStringLiteral("/") + HubPaths::api(HubPaths::work(QStringLiteral("home")));

    FakeWindows windows;
    HttpServer runnerServer;
    HttpServer hubServer;
    std::unique_ptr<RunnerClient> runner;
    int beeps = 0;

    explicit DayTabRig(bool withHub = false)
    {
        if (withHub)
            hubAt.point(hubServer.baseUrl(), QStringLiteral("jeton"));
        runner = std::make_unique<RunnerClient>(
            runnerServer.baseUrl(), env.home() + QStringLiteral("/.config/zulk/api_key"));
        env.writeFile(runner->keyPath(), "clé-ruddo\n");
        windows.setWindows(
            { FocusedWindow { 1, QStringLiteral("Rapport.odt - LibreOffice"), 42 } });
    }

    Assistant& start()
    {
        AssistantServices given = services();
        given.windows = &windows;
        given.runner = runner.get();
        Assistant& made = make(given);
        front(QStringLiteral("LibreOffice"));
        return made;
    }
    void front(const QString& name)
    {
        workspace.bringToFront(FrontApplication { name.toLower(), name, 42 });
    }
    // Runs the timer for that many seconds, one tick at a time.
    void run(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            advance(1000);
    }
    // A session of two minutes in each named application, stopped: one block each.
    void workIn(const QStringList& apps)
    {
        assistant->timer().toggle();
        for (const QString& app : apps) {
            front(app);
            run(120);
        }
        assistant->timer().toggle();
    }
    // The targets the scripted hub offers: a step of a mission, then two missions.
    static QByteArray workHome()
    {
        return R"({"tasks":{"items":[{"id":31,"title":"Maquettes","mission_id":7,"mission_title":"Site"}]},
"projects":{"items":[{"id":7,"title":"Site","company_name":"Nova"},{"id":8,"title":"Audit"}]}})";
    }
    std::function<void()> beep()
    {
        return [this] { ++beeps; };
    }
};

// Lets the deferred layouts and deletions run, and lays the widget out.
inline void settle(QWidget& view)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        view.adjustSize();
        view.grab();
    }
}

// The children of that name still in the widget and not hidden in it.
template<typename T = QWidget> QList<T*> shown(const QWidget& view, const QString& name)
{
    QList<T*> found;
    for (T* child : view.findChildren<T*>(name))
        if (child->isVisibleTo(&view))
            found.append(child);
    return found;
}

template<typename T = QWidget> T* one(const QWidget& view, const QString& name)
{
    const QList<T*> found = shown<T>(view, name);
    return found.size() == 1 ? found.first() : nullptr;
}
