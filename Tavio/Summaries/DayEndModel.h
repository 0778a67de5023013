#pragma once

#include "Base/Calendar.h"
#include "Family/OdrinSeen.h"
#include "Family/OdrinTasks.h"
#include "Notifications/TavioNotification.h"
#include "Summaries/DayEnd.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class Assistant;
class CalendarSource;
class Clock;
class Defaults;
class HubClient;
class RunnerClient;
class Workspace;

// The end-of-day summary's model: once a day from the chosen minute it marks the day, gathers
// the day's hours and facts, publishes them for the card and hands them to the assistant; on
// request it adds the summary to the notes app's daily note. All day long it remembers which
// of the notes app's tasks were seen open, so that one that leaves the export counts as done.
class DayEndModel : public QObject {
    Q_OBJECT

public:
    // What the build, the note and the tick stand on.
    struct Services {
        Clock& clock;
        Defaults& defaults;
        HubClient& hub;
        RunnerClient& runner;
        CalendarSource& calendar;
        Workspace& workspace;
        // The failed note's only sign.
        std::function<void()> beep;
        Calendar zone = Calendar::current();
    };

    static inline const QString runnerNote = QStringLiteral(
        "Ruddo ne répond pas : seulement les heures de cet ordinateur, pas de lancements.");
    static inline const QString hubNote
        = QStringLiteral("Orbeline ne répond pas : pas de tickets fermés aujourd’hui.");
    // Where the notes app's sandbox lies in the documents folder, and its daily notes in it.
    static inline const QString sandbox = QStringLiteral("Odrin/Bac à sable");
    static inline const QString journal = QStringLiteral("Journal");
    static inline const QString templatePath = QStringLiteral("Modèles/Note du jour.md");
    static inline const QUrl todayNote = QUrl(QStringLiteral("odrin://today"));

    explicit DayEndModel(Services services, QObject* parent = nullptr);
    ~DayEndModel() override;

    const std::optional<DayEnd>& summary() const { return m_summary; }
    bool loading() const { return m_loading; }
    bool noted() const { return m_noted; }
    // The card's close button: the summary goes, the day stays marked.
    void close();
    // Publishes a summary as a build would; for the card's tests.
    void publish(std::optional<DayEnd> summary);

    // Each minute: remembers the open tasks, then starts at most one build a day once the
    // chosen minute has come, marked before it runs. Skipped, unmarked, while a build runs.
    void tick(Assistant& assistant);
    // Builds and publishes; with the glance, hands the result to the assistant.
    QCoro::Task<> show(Assistant& assistant, bool glance);
    // The summary's block at the end of the daily note of its day, then the notes app on
    // today's note. Every failure is a beep and leaves the note as it was.
    void noteInOdrin();
    // Whether the notes app is installed.
    bool hasNotesApp() const;

    // The note of a task of the export, when it stays inside the export's folder: vault and
    // note relative, without "..", and resolved (links included) below the folder.
    static std::optional<QString> taskNotePath(
        const QString& exportFolder, const OdrinTasks::Item& task);

Q_SIGNALS:
    void summaryChanged();
    void loadingChanged();
    void notedChanged();

private:
    QCoro::Task<DayEnd> build(QList<TavioNotification> inbox);
    void rememberOdrin(const QDateTime& now);
    QStringList odrinDone(const QDateTime& now);
    void setLoading(bool loading);
    void setNoted(bool noted);
    void beep() const;

    // What the seen list was last brought up to date from: the export's file as it was, the
    // day, and the stored list as it was left. While all three stay, a tick has nothing to do.
    struct OdrinStamp {
        qint64 modifiedMs = 0;
        qint64 size = 0;
        QString day;
        std::optional<QString> stored;
        bool operator==(const OdrinStamp& other) const = default;
    };
    std::optional<OdrinStamp> odrinStamp(const QDateTime& now) const;

    Services m_services;
    std::optional<OdrinStamp> m_odrinRemembered;
    // The stored seen list's text and its value, decoded once.
    std::optional<std::pair<std::optional<QString>, OdrinSeen>> m_seen;
    std::optional<DayEnd> m_summary;
    bool m_loading = false;
    bool m_noted = false;
};
