#pragma once

#include "Tools/UsageJournal.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class Clock;
class Defaults;
class HubClient;
class Informer;
class Workspace;

// Feeds the usage journal while the person has opted in: the applications brought to the front
// without Tavio, what Tavio opened, the searches that found nothing. Once a week it tells the
// person the summary is ready; on request it drafts a mail of it or posts it on the hub's
// mission. Nothing leaves the computer without a click. GUI thread only.
class UsageRecorder : public QObject {
    Q_OBJECT
public:
    // The opt-in, a boolean (absent: off).
    static inline const QString enabledKey = QStringLiteral("usage.journal");
    // When the weekly reminder was last shown, a date.
    static inline const QString lastNudgeKey = QStringLiteral("usage.lastNudge");
    // How often the weekly reminder is considered while recording.
    static constexpr std::chrono::milliseconds hourly { 3'600'000 };
    // An application Tavio opened that comes to the front within this time is Tavio's doing.
    static constexpr qint64 ownActivationSeconds = 5;
    // This program's desktop id, whose activations count nothing.
    static inline const QString ownID = QStringLiteral("fr.vun.tavio");

    // Where the recorder reads and writes; each empty field takes the user's.
    struct Options {
        // UsageJournal::url() when empty.
        QString journal;
        // TavioSetup::url() when empty.
        QString setup;
        // The system beep when empty.
        std::function<void()> beep;
    };

    UsageRecorder(Workspace& workspace, Defaults& defaults, Clock& clock, HubClient& hub,
        std::chrono::milliseconds interval = hourly, Options options = {},
        QObject* parent = nullptr);
    ~UsageRecorder() override;

    bool enabled() const { return m_enabled; }
    // Stores the opt-in, then starts or stops recording.
    void setEnabled(bool enabled);
    const UsageJournal& journal() const { return m_journal; }
    // Where the weekly reminder goes; held weakly.
    void setAssistant(Informer* assistant);

    // Begins recording; nothing when off or already recording.
    void start();
    bool recording() const { return m_recording; }

    // What Tavio opened: a link (recorded by its label) or an application.
    void openedLink(const QString& link);
    void openedApp(const QString& name);
    void searchFoundNothing();
    // Empties the journal and deletes its file; the opt-in stays as it is.
    void clear();

    // The French summary of the seven days ending now.
    QString summary() const;
    // Whether the stored setup names the hub mission that postNote() posts on.
    bool canPostNote() const;

    // Opens a mail draft of the week's summary for the setup's recipient; a beep when none
    // could be opened.
    void draftMail();
    // Posts the week's summary on the setup's mission: nothing on success, else the French
    // reason.
    QCoro::Task<std::optional<QString>> postNote();

    // The timer's tick: the weekly reminder once the journal reaches back six days.
    void nudgeIfWeekly();

Q_SIGNALS:
    void enabledChanged();
    void journalChanged();

private:
    void stop();
    void frontChanged();
    void activated(const QString& name);
    void record(const std::function<void(UsageJournal&, const QDateTime&)>& change);

    Workspace& m_workspace;
    Defaults& m_defaults;
    Clock& m_clock;
    HubClient& m_hub;
    QString m_journalPath;
    QString m_setupPath;
    std::function<void()> m_beep;
    bool m_enabled = false;
    bool m_recording = false;
    UsageJournal m_journal;
    QPointer<Informer> m_assistant;
    QTimer m_timer;
    QMetaObject::Connection m_observer;
    // The front application last seen: a focus change inside it is no activation.
    std::optional<QString> m_front;
    QHash<QString, QDateTime> m_openedByTavio;
};
