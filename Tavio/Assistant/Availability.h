#pragma once

#include "Base/Scheduler.h"
#include "Notifications/CallHold.h"
#include "Summaries/Concentration.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class Clock;
struct DayEnd;
class Defaults;
class Microphone;
struct Morning;
class Notices;
struct TavioNotification;

// What the availability stands on. The microphone may be absent: no call is then detected.
struct AvailabilityServices {
    Defaults& defaults;
    Clock& clock;
    Microphone* microphone = nullptr;
};

// What the availability asks of the rest of the assistant.
struct AvailabilityLinks {
    // The assistant itself listens: its own use of the microphone is no call.
    std::function<bool()> listening;
    // The face is worked out again.
    std::function<void()> refreshMood;
    // The user is free again: the notes app's tasks due meanwhile show now.
    std::function<void()> checkOdrinReminders;
    // A focus period ended: the money summary may show now.
    std::function<void()> moneyCheck;
    // The notch opens, a pending open or close from the pointer dropped.
    std::function<void()> openNotch;
};

// When the user can be interrupted. Focus periods: while one runs only urgent notices pass, its
// end survives a restart, and reaching it is announced like a stop. Calls and meeting holds:
// notifications are filed but not presented while either runs, and the hold's end tells what
// waited. The summary glances are shown only to a user who is free to look.
class Availability final : public QObject {
    Q_OBJECT
public:
    // The microphone's use is sampled this often, in milliseconds.
    static constexpr int microphoneMs = 3000;
    // The longest the focus period's end waits before it looks at the clock again.
    static constexpr qint64 concentrationAimMs = 60000;

    Availability(AvailabilityServices services, Scheduler& scheduler, Notices& notices,
        AvailabilityLinks links);

    const Concentration& concentration() const { return m_concentration; }
    const CallHold& call() const { return m_call; }
    bool concentrating() const;

    // What the 3-second timer runs: one microphone sample.
    void sampleMicrophone();
    // For that many minutes, or until stopped when absent.
    void startMeetingHold(std::optional<int> minutes);
    void stopMeetingHold();
    // Files a notification that came during a call or a hold; the hold's end tells of it.
    void holdDuringCall(const TavioNotification& notification);

    void startConcentration(int minutes);
    void stopConcentration();
    // Aims at the focus period's end; one that ended while the application was not running goes
    // without a word.
    void armConcentration();

    // The summary glances, unless the user is focused, in a call or hold, or in quiet hours.
    void dayEndReady(const DayEnd& summary);
    void morningReady(const Morning& summary);
    void moneyReady(qint64 quotes, qint64 invoices);
    // Opens the notch on the summaries.
    void openDayEnd();

Q_SIGNALS:
    void concentrationChanged();
    void callChanged();

private:
    void holdChanged(bool wasHolding);
    void callEnded();
    // The end of a meeting hold that lasts until stopped.
    static QDateTime untilStopped();
    void concentrationEnded();
    bool summaryHeld() const;
    void showSummaryGlance(const QString& prefix, const QString& title, const QString& body);
    QDateTime now() const;

    AvailabilityServices m_services;
    Notices& m_notices;
    AvailabilityLinks m_links;

    Concentration m_concentration;
    Delay m_concentrationTask;
    CallHold m_call;
    QTimer m_callTimer;
};
