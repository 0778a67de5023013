#pragma once

#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Hub/HubClient.h"
#include "Sources/Sleeper.h"
#include "Tavio/Assistant/Assistant.h"
#include "Tavio/Assistant/AssistantVoice.h"
#include "Tavio/Assistant/DailySummaries.h"
#include "Tavio/Assistant/Sounds.h"
#include "support/FakeFocusStatus.h"
#include "support/FakeIdle.h"
#include "support/FakeMicrophone.h"
#include "support/FakeSessionEnvironment.h"
#include "support/FakeSoundPlayer.h"
#include "support/FakeWorkspace.h"
#include "support/MemorySecretStore.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestHub.h"

#include <memory>

// What the voice was asked to say.
class FakeVoice final : public AssistantVoice {
public:
    void say(const QString& text) override { said.append(text); }
    QStringList said;
};

// Records the summary models' calls in order.
class FakeSummaries final : public DailySummaries {
public:
    void morningCheck(Assistant&) override { calls.append(QStringLiteral("morning")); }
    void moneyCheck(Assistant&) override { calls.append(QStringLiteral("money")); }
    void dayEndTick(Assistant&) override { calls.append(QStringLiteral("dayEnd")); }
    QStringList calls;
};

// An assistant over doubles of the desktop, in a temporary home: files are written before
// make(), and the test moves time with advance().
struct AssistantRig {
    // The order of the members matters: they are built from top to bottom, and defaults needs
    // env's path, sounds needs player and defaults, and hub needs secrets, clock and hubAt. The
    // assistant comes last so that it is destroyed first, while everything it refers to still
    // exists.
    TempEnv env;
    TestClock clock;
    FakeWorkspace workspace;
    FakeIdle idle;
    FakeMicrophone microphone;
    FakeFocusStatus focus;
    FakeSoundPlayer player;
    Defaults defaults { env.config() + QStringLiteral("/Tavio/defaults.json") };
    Sounds sounds { player, defaults };
    MemorySecretStore secrets;
    FakeSessionEnvironment session;
    InternalNotifications notifications;
    TimerSleeper sleeper;
    TestHub hubAt { secrets };
    HubClient hub { secrets, clock, hubAt.locator() };
    FakeVoice voice;
    FakeSummaries summaries;
    std::unique_ptr<Assistant> assistant;

    AssistantRig()
    {
        // The sounds that the tests choose, in the application's own folder.
        for (const char* name : { "message-new-instant", "bip", "toc" })
            env.writeFile(
                env.support() + QStringLiteral("/Tavio/Sounds/%1.wav").arg(QLatin1String(name)),
                QByteArrayLiteral("RIFF"));
        defaults.set(QStringLiteral("sound.glance"), QStringLiteral("bip"));
        defaults.set(QStringLiteral("sound.dot"), QStringLiteral("toc"));
        // 10:00 UTC is outside the default quiet hours.
        defaults.set(QStringLiteral("quiet.start"), 22);
        defaults.set(QStringLiteral("quiet.end"), 7);
    }

    Assistant& make() { return make(services()); }
    Assistant& make(AssistantServices given)
    {
        assistant = std::make_unique<Assistant>(std::move(given));
        return *assistant;
    }
    // A fresh set on each call. A test may change fields, such as the browser or the Google
    // addresses, before passing it to make().
    AssistantServices services()
    {
        AssistantServices given { workspace, idle, focus, sounds, secrets, session, hub, defaults,
            clock, notifications, sleeper, &voice, &summaries };
        given.microphone = &microphone;
        return given;
    }
    // Moves the clock and runs the delays that came due.
    void advance(qint64 ms)
    {
        // The clock moves first, so the scheduler sees the new time when it looks for due delays.
        // The assistant must exist: calling this before make() would dereference a null pointer.
        clock.advance(ms);
        assistant->scheduler().runDue();
    }
    void quietNow()
    {
        // From 9 to 11 encloses the clock's 10:00. An assistant already made may need
        // refreshMood() before its face follows.
        defaults.set(QStringLiteral("quiet.start"), 9);
        defaults.set(QStringLiteral("quiet.end"), 11);
    }
    QString inboxFile() const { return env.support() + QStringLiteral("/Tavio/inbox.json"); }
};

inline TavioNotification note(const QString& id, Level level,
    const QString& title = QStringLiteral("Titre"), const QString& source = QStringLiteral("Forge"),
    std::optional<QString> revision = std::nullopt)
{
    // The date is the clock's start, however far the test has moved time. The default source is
    // the same for all notes, so two glances made without one fold together.
    TavioNotification n { id, source, std::nullopt, title, QStringLiteral("Corps"), level,
        std::nullopt, TestClock::defaultStart() };
    n.revision = std::move(revision);
    return n;
}
