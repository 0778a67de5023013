#pragma once

#include "Tavio/Onboarding/Onboarding.h"

#include <QObject>
#include <QString>

#include <functional>

class Assistant;
class Clock;
class Defaults;
class FocusStatus;
class InternalNotifications;
class PairingWindow;
class SettingsOpener;
class UsageRecorder;
class Workspace;
class XcbDisplay;

// What the first-run window stands on, handed down by the shell.
struct OnboardingServices {
    FocusStatus& focus;
    Workspace& workspace;
    Defaults& defaults;
    Clock& clock;
    // Where the pairing's outcome is heard, and the window its link is expected in.
    InternalNotifications& notifications;
    PairingWindow& pairingWindow;
    // Whether this computer is paired with a hub account now.
    std::function<bool()> hubConnected;
    // The settings window; absent, "Choisir" only marks its step.
    SettingsOpener* settings = nullptr;
    // The settings controller's link to the assistant: nothing until the shell has set it.
    std::function<Assistant*()> assistant;
    // The usage journal's one recorder: nothing until the shell has made it.
    std::function<UsageRecorder*()> usage;
    // The display the window is cut on where nothing composites; absent, it is never cut.
    XcbDisplay* display = nullptr;
    // Whom the window greets.
    QString name = Onboarding::accountFirstName();
};

// The first-run window's state: the hub connection as the window sees it and the checklist's
// marks. It exists from launch on, so that it hears every pairing result. GUI thread only.
class OnboardingModel : public QObject {
    Q_OBJECT
public:
    struct Pairing {
        enum class State { paired, failed, idle, waiting };
        State state = State::idle;
        // The hub user's name when paired, the message to show when failed.
        QString text;
        // The page to open by hand, when the browser could not open it.
        QString address;

        static Pairing paired(const QString& user) { return { State::paired, user, {} }; }
        static Pairing failed(const QString& message) { return { State::failed, message, {} }; }
        static Pairing unopened(const QString& page)
        {
            return { State::failed, Onboarding::browserFailed, page };
        }
        static Pairing idle() { return {}; }
        static Pairing waiting() { return { State::waiting, {}, {} }; }
        bool is(State s) const { return state == s; }
        friend bool operator==(const Pairing&, const Pairing&) = default;
    };

    static inline const QString doneKey = QStringLiteral("onboarding.done");
    static inline const QString soundsKey = QStringLiteral("onboarding.sounds");
    static inline const QString dayKey = QStringLiteral("onboarding.day");
    // The name of a hub user who gave none.
    static inline const QString noUser = QStringLiteral("toi");
    // The message of a failure that gave none.
    static inline const QString noAnswer = QStringLiteral("Orbeline n'a pas répondu.");

    explicit OnboardingModel(OnboardingServices services, QObject* parent = nullptr);

    const Pairing& pairing() const { return m_pairing; }
    void setPairing(const Pairing& pairing);
    bool notificationsAllowed() const { return m_notificationsAllowed; }
    // Whether the desktop refuses the do-not-disturb state, which nothing here can change.
    bool notificationsRefused() const;
    bool soundsPicked() const { return m_soundsPicked; }
    bool daySeen() const { return m_daySeen; }
    const QString& name() const { return m_services.name; }
    // Absent until the shell has made it.
    UsageRecorder* usage() const;

    // What a showing of the hidden window starts from: a state other than paired is read
    // again from the hub client, the notifications' mark from the desktop.
    void reset();

    // The window's four actions.
    void connect();
    void allowNotifications();
    void pickSounds();
    void showDay();
    // "Plus tard", "C'est parti", Escape: replaced by the controller.
    std::function<void()> finish = [] {};

Q_SIGNALS:
    void pairingChanged();
    void notificationsAllowedChanged();
    void soundsPickedChanged();
    void daySeenChanged();
    // A text for the screen reader to read at once.
    void announced(const QString& text);

private:
    void paired(const QString& user);
    void pairingFailed(const QString& error);
    void setNotificationsAllowed(bool allowed);

    OnboardingServices m_services;
    Pairing m_pairing;
    // The pairing page opened last.
    QString m_lastPage;
    bool m_notificationsAllowed = false;
    bool m_soundsPicked = false;
    bool m_daySeen = false;
};
