#include "Tavio/Tools/UsageRecorder.h"
#include "Base/Defaults.h"
#include "Hub/HubClient.h"
#include "RecordingInformer.h"
#include "Tools/TavioSetup.h"
#include "support/FakeWorkspace.h"
#include "support/HttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestHub.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Sets the process's time zone until it goes away.
class Zone {
public:
    explicit Zone(const QByteArray& zone)
        : m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~Zone()
    {
        if (m_saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_saved);
        tzset();
    }
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

private:
    QByteArray m_saved;
};

QDateTime paris(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone("Europe/Paris"));
}

// A recorder over a test home, a test clock, a workspace double and a scripted hub.
struct Recorder {
    TempEnv env;
    TestClock clock { paris(2026, 3, 10) };
    Defaults defaults { env.config() + u"/Tavio/defaults.json"_s };
    FakeWorkspace workspace;
    MemorySecretStore secrets;
    HttpServer server;
    TestHub hubAt { secrets };
    // Short enough that a hub holding its answer ends in the time-out within a test.
    HubClient hub { secrets, clock, hubAt.locator(), 2000 };
    RecordingInformer assistant;
    int beeps = 0;
    QString journalPath = env.path(u"support/usage.json"_s);
    QString setupPath = env.path(u"support/setup.json"_s);
    std::unique_ptr<UsageRecorder> recorder;

    explicit Recorder(std::chrono::milliseconds interval = UsageRecorder::hourly)
    {
        hubAt.point(server.baseUrl(), u"tok-123"_s);
        recorder = std::make_unique<UsageRecorder>(workspace, defaults, clock, hub, interval,
            UsageRecorder::Options { journalPath, setupPath, [this] { ++beeps; } });
        recorder->setAssistant(&assistant);
    }
    void front(const QString& id, const QString& name)
    {
        workspace.bringToFront(FrontApplication { id, name, 42 });
    }
    UsageJournal::Day today() const
    {
        return recorder->journal().days.value(UsageJournal::key(clock.now(), Calendar::current()));
    }
    void setup(std::optional<QString> reportTo, std::optional<qint64> mission)
    {
        TavioSetup given;
        given.reportTo = std::move(reportTo);
        given.reportMission = mission;
        given.save(setupPath);
    }
};

} // namespace

class UsageRecorderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fiveSecondRule()
    {
        Recorder r;
        r.recorder->setEnabled(true);
        QVERIFY(r.recorder->recording());
        QCOMPARE(r.defaults.boolean(UsageRecorder::enabledKey), std::optional(true));

        // Opened by the launcher, in front 2 s later: Tavio's doing, and the stamp is gone.
        r.recorder->openedApp(u"Firefox"_s);
        r.clock.advanceSeconds(2);
        r.front(u"firefox-esr"_s, u"Firefox"_s);
        QCOMPARE(r.today().fromTavio, (QMap<QString, qint64> { { u"Firefox"_s, 1 } }));
        QVERIFY(r.today().elsewhere.isEmpty());
        // A second window of the same application is no activation.
        r.front(u"firefox-esr"_s, u"Firefox"_s);
        QVERIFY(r.today().elsewhere.isEmpty());
        // Back to it later: elsewhere.
        r.front(u"org.gnome.Nautilus"_s, u"Fichiers"_s);
        r.clock.advanceSeconds(1);
        r.front(u"firefox-esr"_s, u"Firefox"_s);
        QCOMPARE(r.today().elsewhere.value(u"Firefox"_s), 1);

        // Six seconds after the launcher opened it: elsewhere too.
        r.recorder->openedApp(u"GIMP"_s);
        r.clock.advanceSeconds(6);
        r.front(u"gimp"_s, u"GIMP"_s);
        QCOMPARE(r.today().elsewhere.value(u"GIMP"_s), 1);
        QCOMPARE(r.today().fromTavio.value(u"GIMP"_s), 1);

        // Tavio's own windows count nothing; nor does a window without a name.
        r.front(UsageRecorder::ownID, u"Tavio"_s);
        r.front(QString(), QString());
        QCOMPARE(r.today().elsewhere.size(), 3);
        QCOMPARE(r.today().elsewhere.value(u"Tavio"_s), 0);

        // Saved after each event.
        QCOMPARE(UsageJournal::load(r.journalPath), r.recorder->journal());

        // Stopped, activations are no longer heard; the journal stays.
        r.recorder->setEnabled(false);
        r.front(u"org.gnome.Nautilus"_s, u"Fichiers"_s);
        QCOMPARE(r.today().elsewhere.value(u"Fichiers"_s), 1);
        QCOMPARE(UsageJournal::load(r.journalPath), r.recorder->journal());
    }

    void offRecordsNothing()
    {
        Recorder r;
        r.recorder->start();
        QVERIFY(!r.recorder->recording());
        r.recorder->openedLink(u"https://example.org/page"_s);
        r.recorder->openedApp(u"Firefox"_s);
        r.recorder->searchFoundNothing();
        r.front(u"firefox-esr"_s, u"Firefox"_s);
        QVERIFY(r.recorder->journal().days.isEmpty());
        QVERIFY(!QFile::exists(r.journalPath));

        r.recorder->setEnabled(true);
        r.recorder->openedLink(u"https://example.org/page"_s);
        r.recorder->searchFoundNothing();
        QCOMPARE(r.today().fromTavio.value(u"example.org"_s), 1);
        QCOMPARE(r.today().noResult, 1);
    }

    void clearKeepsTheOptIn()
    {
        Recorder r;
        r.recorder->setEnabled(true);
        r.recorder->searchFoundNothing();
        QVERIFY(QFile::exists(r.journalPath));
        r.recorder->clear();
        QVERIFY(r.recorder->journal().days.isEmpty());
        QVERIFY(!QFile::exists(r.journalPath));
        QVERIFY(r.recorder->enabled());
        QVERIFY(r.recorder->recording());
    }

    // A journal that cannot be written is told in the log and keeps counting in memory: the
    // next write that works holds all of it.
    void unwrittenJournalKeepsCounting()
    {
        Recorder r;
        r.recorder->setEnabled(true);
        // The store's lock cannot be opened: every write of the journal fails.
        QVERIFY(QDir().mkpath(r.journalPath + u".lock"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^usage journal not saved: "_s));
        r.recorder->searchFoundNothing();
        QVERIFY(!QFile::exists(r.journalPath));
        QVERIFY(QDir().rmdir(r.journalPath + u".lock"_s));
        r.recorder->searchFoundNothing();
        QCOMPARE(r.today().noResult, 2);
        QCOMPARE(UsageJournal::load(r.journalPath), r.recorder->journal());
    }

    void weeklyNudge()
    {
        // Day keys in the machine's zone: the edges below are Paris midnights.
        const Zone machine("Europe/Paris");
        Recorder r;
        r.recorder->setEnabled(true);
        r.recorder->searchFoundNothing(); // the first day: 10 March
        r.clock.set(paris(2026, 3, 15, 23));
        r.recorder->nudgeIfWeekly();
        QVERIFY(r.assistant.glances.isEmpty());
        QVERIFY(!r.defaults.date(UsageRecorder::lastNudgeKey));

        r.clock.set(paris(2026, 3, 16, 0));
        r.recorder->nudgeIfWeekly();
        QCOMPARE(r.assistant.glances.size(), 1);
        QCOMPARE(r.assistant.glances[0].title, u"Ta semaine est prête"_s);
        QCOMPARE(r.assistant.glances[0].body,
            u"« Ce que tu as ouvert ailleurs » : Réglages › Confidentialité, pour l'envoyer à "
            u"Nilo."_s);
        QVERIFY(!r.assistant.glances[0].evenWhenQuiet);
        QCOMPARE(r.defaults.date(UsageRecorder::lastNudgeKey), std::optional(r.clock.now()));

        // Not again until more than seven days have passed.
        r.clock.advanceSeconds(604'800);
        r.recorder->nudgeIfWeekly();
        QCOMPARE(r.assistant.glances.size(), 1);
        r.clock.advanceSeconds(1);
        r.recorder->nudgeIfWeekly();
        QCOMPARE(r.assistant.glances.size(), 2);

        // With the assistant gone, the date still moves.
        r.clock.advanceSeconds(604'801);
        auto other = std::make_unique<RecordingInformer>();
        r.recorder->setAssistant(other.get());
        other.reset();
        r.recorder->nudgeIfWeekly();
        QCOMPARE(r.defaults.date(UsageRecorder::lastNudgeKey), std::optional(r.clock.now()));
    }

    void nudgeComesFromTheTimer()
    {
        Recorder r(30ms);
        r.recorder->setEnabled(true);
        r.recorder->searchFoundNothing();
        r.clock.set(paris(2026, 3, 17));
        QTRY_COMPARE(r.assistant.glances.size(), 1);
        // Off, the timer no longer runs.
        r.recorder->setEnabled(false);
        r.clock.set(paris(2026, 3, 30));
        r.defaults.set(UsageRecorder::lastNudgeKey, paris(2026, 3, 1));
        QTest::qWait(120);
        QCOMPARE(r.assistant.glances.size(), 1);
    }

    void draftMail()
    {
        Recorder r;
        r.recorder->setEnabled(true);
        r.recorder->openedApp(u"Firefox"_s);
        r.recorder->draftMail();
        QCOMPARE(r.workspace.opened().size(), 1);
        QUrl draft = r.workspace.opened().last().url;
        QCOMPARE(draft.scheme(), u"mailto"_s);
        QCOMPARE(draft.path(), TavioSetup::defaultReportTo());
        const QUrlQuery query(draft);
        QCOMPARE(query.queryItemValue(u"subject"_s, QUrl::FullyDecoded),
            u"Tavio · ce que j'ai ouvert ailleurs"_s);
        QCOMPARE(query.queryItemValue(u"body"_s, QUrl::FullyDecoded),
            r.recorder->journal().summary(r.clock.now(), Calendar::current(), 10));

        r.setup(u"nilo@example.org"_s, std::nullopt);
        r.recorder->draftMail();
        QCOMPARE(r.workspace.opened().last().url.path(), u"nilo@example.org"_s);
        QCOMPARE(r.beeps, 0);

        r.workspace.refuseDefaultHandler();
        r.recorder->draftMail();
        QCOMPARE(r.beeps, 1);
    }

    void postNote_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("title");
        QTest::newRow("Paris") << QByteArray("Europe/Paris") << paris(2026, 3, 10)
                               << u"Tavio · semaine du 2026-03-04"_s;
        // 23:30 UTC on 10 March is already 11 March in Kiribati.
        QTest::newRow("far zone") << QByteArray("Pacific/Kiritimati")
                                  << QDateTime(QDate(2026, 3, 10), QTime(23, 30), Qt::UTC)
                                  << u"Tavio · semaine du 2026-03-05"_s;
    }
    void postNote()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QString, title);
        const Zone machine(zone);
        Recorder r;
        r.clock.set(now);
        r.recorder->setEnabled(true);
        r.recorder->searchFoundNothing();

        // Without a mission, the hub is not asked.
        const auto missing = Tasks::run(r.recorder->postNote());
        QCOMPARE(missing.value,
            std::optional<std::optional<QString>>(
                u"Aucun projet Orbeline choisi pour ce résumé."_s));
        QCOMPARE(r.server.requestCount(), 0);

        r.setup(std::nullopt, 7);
        r.server.enqueue("POST", u"/api/index.php/v1/notes"_s, HttpServer::Reply::json(200, "{}"));
        const auto posted = Tasks::run(r.recorder->postNote());
        QVERIFY(posted.value);
        QVERIFY(!*posted.value);
        QCOMPARE(r.server.requestCount(), 1);
        const QJsonObject sent = QJsonDocument::fromJson(r.server.lastRequest().body).object();
        QCOMPARE(sent.value(u"title"_s).toString(), title);
        QCOMPARE(sent.value(u"scope_id"_s).toInteger(), qint64(7));
        QCOMPARE(sent.value(u"content"_s).toString(),
            r.recorder->journal().summary(r.clock.now(), Calendar::current(), 10));
    }

    void postNoteFailures()
    {
        Recorder r;
        r.setup(std::nullopt, 7);
        r.server.enqueue(
            "POST", u"/api/index.php/v1/notes"_s, HttpServer::Reply::text(503, u"busy"_s));
        const auto refused = Tasks::run(r.recorder->postNote());
        QCOMPARE(
            refused.value, std::optional<std::optional<QString>>(u"Orbeline a répondu 503."_s));
        r.server.enqueue("POST", u"/api/index.php/v1/notes"_s, HttpServer::Reply::drop());
        const auto dropped = Tasks::run(r.recorder->postNote());
        QVERIFY(dropped.value && *dropped.value);
        QVERIFY(!(*dropped.value)->isEmpty());
    }
};

TAVIO_TEST(UsageRecorderTest)
#include "UsageRecorderTest.moc"
