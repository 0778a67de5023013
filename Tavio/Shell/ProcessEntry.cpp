/*
 * Turns the command line into one mode and runs it to an exit status. run gathers the arguments,
 * choose picks the mode without side effects, and the flagged modes go to their own run functions.
 * The normal mode either gives its links to an instance already listening, or builds the router,
 * the settings controller and the delegate, then enters the event loop. The settings context is
 * filled only after the delegate has finished launching, since it is read from the delegate's
 * controller.
 */
#include "Tavio/Shell/ProcessEntry.h"

#include "Base/Clock.h"
#include "Base/Defaults.h"
#include "Platform/QuitSignals.h"
#include "Platform/UrlRouter.h"
#include "Tavio/MCP/MCPDev.h"
#include "Tavio/Notch/ToastSnapshot.h"
#include "Tavio/Settings/SettingsController.h"
#include "Tavio/Settings/SettingsSnapshot.h"
#include "Tavio/Shell/AppDelegate.h"
#include "Tavio/Shell/Backends.h"
#include "Tavio/Shell/CodesCheck.h"
#include "Tavio/Shell/NotchController.h"
#include "Tavio/Summaries/Summaries.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace ProcessEntry {

// The order of the tests decides, not the order on the command line: "tavio --settings-snapshot a
// --mcp-dev b" gives mcpDev with handedOn { "b" }.
Choice choose(const QStringList& arguments)
{
    // An absent flag gives nullopt and a flag in last place an empty list, so the tests below ask
    // for presence, not for something after the flag.
    const auto after = [&](const QString& flag) -> std::optional<QStringList> {
        const qsizetype at = arguments.indexOf(flag);
        if (at < 0)
            return std::nullopt;
        return arguments.mid(at + 1);
    };
    if (const auto rest = after(u"--mcp-dev"_s))
        return { Mode::mcpDev, *rest };
    if (const auto rest = after(u"--settings-snapshot"_s))
        return { Mode::settingsSnapshot, *rest };
    if (arguments.contains(u"--codes-check"_s))
        return { Mode::codesCheck, {} };
    if (const auto rest = after(u"--toast-snapshot"_s))
        return { Mode::toastSnapshot, *rest };
    return { Mode::normal, {} };
}

namespace {

// The application itself: one instance per user, which the links of later starts reach.
int startApplication(int argc, char** argv, const QStringList& links)
{
    // A running instance takes the links, and this start ends there.
    if (UrlRouter::handOver(links))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Tavio"_s);
    QGuiApplication::setDesktopFileName(u"fr.vun.tavio"_s);
    QApplication::setQuitOnLastWindowClosed(false);
    UrlRouter router;
    // Another start may have begun listening since the first handover, so a failure here tries it
    // once more: 0 when the links were taken, 1 when nobody took them.
    if (!router.listen())
        return UrlRouter::handOver(links) ? 0 : 1;

    // The settings window's controller, for the process: it hears the quit before the delegate
    // and what the settings stand on go.
    SettingsController settings;
    // Declared after settings, the delegate is destroyed before it, so the pointer it gets stays
    // valid for its whole life.
    AppDelegate delegate(ShellWindows { .settings = &settings });
    QList<QUrl> early;
    for (const QString& link : links)
        if (const std::optional<QUrl> url = UrlRouter::link(link))
            early.append(*url);
    // These links reach the delegate before finishLaunching has run; those that UrlRouter::link
    // refuses have been dropped.
    delegate.open(early);
    QObject::connect(&router, &UrlRouter::linkReceived, &delegate,
        [&delegate](const QUrl& url) { delegate.open({ url }); });
    QuitSignals signals_;
    QObject::connect(&signals_, &QuitSignals::quitRequested, &delegate, &AppDelegate::requestQuit);
    // The end of the desktop session takes the same way out as a quit signal.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
        [&delegate](QSessionManager&) { delegate.requestQuit(); });
    // Runs at the first turn of the event loop. finishLaunching must come first: the controller is
    // dereferenced right after it. The captured references hold because exec returns before these
    // locals go.
    QTimer::singleShot(0, &delegate, [&delegate, &settings] {
        delegate.finishLaunching();
        Backends& backends = delegate.backends();
        NotchController& shell = *delegate.controller();
        SettingsContext context;
        context.assistant = &shell.assistant();
        context.connector = &shell.connector();
        context.summaries = &shell.summaries();
        context.sounds = delegate.sounds();
        context.focus = &backends.focusStatus();
        context.workspace = &backends.workspace();
        // Evaluated at each call, not here, so it must not be called once the delegate is gone.
        context.services = [&delegate, &backends, &shell] {
            return SettingsModel::services(backends.secrets(), backends.workspace(),
                delegate.defaults(), delegate.clock(), delegate.notifications(),
                delegate.pairingWindow(), shell.shortcutStatus());
        };
        context.tools = &shell.tools();
        context.pasteboard = &backends.pasteboard();
        context.session = &backends.sessionEnvironment();
        context.usage = &shell.usage();
        context.onboarding = delegate.onboarding();
        context.voice = &shell.voice();
        context.audio = &backends.audioCapture();
        context.recognizer = &backends.recognizer();
        context.clipboard = delegate.clipboard();
        context.windowKeys = delegate.windowKeys();
        settings.setContext(std::move(context));
    });
    return app.exec();
}

} // namespace

int run(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Choice choice = choose(arguments);
    switch (choice.mode) {
    case Mode::mcpDev:
        MCPDev::run(choice.handedOn);
    case Mode::codesCheck: {
        // The probe's own owner of the backends: it asks only for the secret store.
        SystemClock clock;
        // Backends takes both the defaults and the clock, so it is declared last and destroyed
        // first.
        Defaults defaults(Defaults::defaultPath());
        Backends backends(defaults, clock);
        return CodesCheck::run(backends.secrets(), stdout);
    }
    case Mode::settingsSnapshot:
        return SettingsSnapshot::run(argc, argv, choice.handedOn);
    case Mode::toastSnapshot:
        return ToastSnapshot::run(argc, argv, choice.handedOn);
    case Mode::normal:
        break;
    }
    // Drops the program path, which choose had to be given; all the other arguments are treated as
    // links.
    return startApplication(argc, argv, arguments.mid(1));
}

} // namespace ProcessEntry
