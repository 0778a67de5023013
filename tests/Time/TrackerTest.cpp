#include "Time/Tracker.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QDateTime base = QDateTime(QDate(2026, 1, 5), QTime(10, 0), QTimeZone::utc());

QDateTime at(double seconds)
{
    return base.addMSecs(qint64(seconds * 1000));
}

// "app|title|document" with the parts after the first optional.
FrontItem item(const QString& text)
{
    const QStringList parts = text.split(u'|');
    FrontItem front { parts.value(0), std::nullopt, std::nullopt };
    if (parts.size() > 1)
        front.title = parts[1];
    if (parts.size() > 2)
        front.document = parts[2];
    return front;
}

QString describe(const QList<Segment>& segments)
{
    QStringList out;
    for (const Segment& s : segments) {
        QString name = s.app;
        if (s.title)
            name += u'|' + *s.title;
        if (s.document)
            name += u'|' + *s.document;
        out.append(u"%1@%2-%3"_s.arg(name).arg(base.secsTo(s.start)).arg(base.secsTo(s.end)));
    }
    return out.join(u"; "_s);
}

} // namespace

// Steps are "op seconds [argument]"; the tracker's idle limit in ticks is 300 s.
class TrackerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timeline_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("segments"); // of the stopped session
        QTest::addColumn<QString>("state"); // after the last step: idle, running, paused, held

        QTest::newRow("front app changes")
            << "start 0 Xcode|main.swift; switch 1 Xcode|main.swift; switch 30 Safari; switch 90 "
               "Mail; stop 100"
            << "Xcode|main.swift@0-30; Safari@30-90; Mail@90-100"
            << "idle";
        QTest::newRow("same app, new title splits")
            << "start 0 Pages|Devis; switch 20 Pages|Facture; switch 25 Pages|Facture|f.pages; "
               "stop 40"
            << "Pages|Devis@0-20; Pages|Facture@20-25; Pages|Facture|f.pages@25-40"
            << "idle";
        QTest::newRow("start without app is paused") << "start 0; switch 12 Mail; stop 20"
                                                     << "Mail@12-20"
                                                     << "idle";
        QTest::newRow("idle pause is backdated, return opens a new segment")
            << "start 0 Xcode; pause 600; switch 1050 Xcode; stop 1100"
            << "Xcode@0-600; Xcode@1050-1100"
            << "idle";
        QTest::newRow("pause at or before the segment start drops it")
            << "start 0 Xcode; switch 100 Mail; pause 100; stop 200"
            << "Xcode@0-100"
            << "idle";
        QTest::newRow("second pause does nothing") << "start 0 Xcode; pause 10; pause 20; stop 30"
                                                   << "Xcode@0-10"
                                                   << "idle";
        QTest::newRow("held ignores switch, resume and pause")
            << "start 0 Xcode; hold 10; switch 20 Mail; resume 30; pause 40; release 50; stop 60"
            << "Xcode@0-10; Xcode@50-60"
            << "idle";
        QTest::newRow("release then switch to a new front item")
            << "start 0 Xcode; hold 10; release 70; switch 70 Mail; stop 80"
            << "Xcode@0-10; Mail@70-80"
            << "idle";
        QTest::newRow("release without a current item stays paused") << "start 0; hold 5; release 9"
                                                                     << ""
                                                                     << "paused";
        QTest::newRow("hold while paused") << "start 0 Xcode; pause 10; hold 20"
                                           << "Xcode@0-10"
                                           << "held";
        QTest::newRow("resume after pause") << "start 0 Xcode; pause 10; resume 40"
                                            << "Xcode@0-10"
                                            << "running";
        QTest::newRow("stop while paused adds nothing") << "start 0 Xcode; pause 10; stop 50"
                                                        << "Xcode@0-10"
                                                        << "idle";
        QTest::newRow("idle ticks pause at the last input")
            << "start 0 Xcode; tick 100 Xcode 0; tick 400 Xcode 310; tick 401 Xcode 311; tick 500 "
               "Xcode 2; stop 560"
            << "Xcode@0-90; Xcode@500-560"
            << "idle";
        QTest::newRow("ticks below the limit report the front item")
            << "start 0 Xcode; tick 50 Mail 299; tick 60 Mail 1; stop 70"
            << "Xcode@0-50; Mail@50-70"
            << "idle";
        QTest::newRow("a non-finite idle time counts as present")
            << "start 0 Xcode; tick 50 Mail nan; tick 60 Mail inf; stop 70"
            << "Xcode@0-50; Mail@50-70"
            << "idle";
        QTest::newRow("fractions of a second are dropped")
            << "start 0.75 Xcode; switch 10.4 Mail; stop 20.9"
            << "Xcode@0-10; Mail@10-20"
            << "idle";
        QTest::newRow("restart discards the running session")
            << "start 0 Xcode; start 50 Mail; stop 60"
            << "Mail@50-60"
            << "idle";
    }

    void timeline()
    {
        QFETCH(QString, script);
        QFETCH(QString, segments);
        QFETCH(QString, state);

        Tracker tracker;
        std::optional<Session> stopped;
        for (const QString& step : script.split(u"; "_s)) {
            const QStringList words = step.split(u' ');
            const QString op = words[0];
            const QDateTime when = at(words[1].toDouble());
            const FrontItem front = item(words.value(2));
            if (op == u"start") {
                const auto app
                    = words.size() > 2 ? std::optional<QString>(front.app) : std::nullopt;
                tracker.start(app, front.title, front.document, std::nullopt, std::nullopt,
                    std::nullopt, when);
            } else if (op == u"switch") {
                tracker.switchTo(front.app, front.title, front.document, when);
            } else if (op == u"pause") {
                tracker.pause(when);
            } else if (op == u"resume") {
                tracker.resume(when);
            } else if (op == u"hold") {
                tracker.hold(when);
            } else if (op == u"release") {
                tracker.release(when);
            } else if (op == u"tick") {
                applyTick(tracker, TimerTick { front, words[3].toDouble() }, 300, when);
            } else if (op == u"stop") {
                stopped = tracker.stop(when);
                QVERIFY(stopped);
                QCOMPARE(*stopped->end, at(std::floor(words[1].toDouble())));
            } else {
                QFAIL(qPrintable(u"unknown step "_s + step));
            }
        }
        const QList<Segment> closed = stopped ? stopped->segments : tracker.session()->segments;
        QCOMPARE(describe(closed), segments);
        for (const Segment& segment : closed)
            QVERIFY(segment.end > segment.start);
        const QString now = !tracker.isRunning() ? u"idle"_s
            : tracker.isHeld()                   ? u"held"_s
            : tracker.isPaused()                 ? u"paused"_s
                                                 : u"running"_s;
        QCOMPARE(now, state);
    }

    void elapsedFollowsTheRunningSegment()
    {
        Tracker tracker;
        QCOMPARE(tracker.elapsed(at(5)), 0.0);
        QVERIFY(!tracker.stop(at(5)));
        QVERIFY(!tracker.isRunning() && !tracker.isHeld());

        tracker.start(u"Xcode"_s, {}, {}, {}, {}, {}, at(0));
        tracker.switchTo(u"Mail"_s, {}, {}, at(30));
        QCOMPARE(tracker.elapsed(at(45.5)), 45.5);
        tracker.hold(at(50));
        tracker.switchTo(u"Safari"_s, {}, {}, at(60));
        QCOMPARE(tracker.elapsed(at(60)), 50.0);
        QCOMPARE(tracker.elapsed(at(900)), 50.0);
        QCOMPARE(tracker.elapsed(at(900)), tracker.session()->trackedSeconds());
    }

    void idleLimit_data()
    {
        QTest::addColumn<std::optional<qint64>>("minutes");
        QTest::addColumn<double>("seconds");
        QTest::newRow("unset") << std::optional<qint64>() << 300.0;
        QTest::newRow("1") << std::optional<qint64>(1) << 60.0;
        QTest::newRow("120") << std::optional<qint64>(120) << 7200.0;
        QTest::newRow("0") << std::optional<qint64>(0) << 300.0;
        QTest::newRow("121") << std::optional<qint64>(121) << 300.0;
        QTest::newRow("negative") << std::optional<qint64>(-4) << 300.0;
    }

    void idleLimit()
    {
        QFETCH(std::optional<qint64>, minutes);
        QFETCH(double, seconds);
        QCOMPARE(idleLimitSeconds(minutes), seconds);
    }

    void nameAndLabel()
    {
        const Session named(base, u"  \n Devis Ternavia \t"_s, u"p1"_s, u"Projet"_s);
        QCOMPARE(named.name, std::optional<QString>(u"Devis Ternavia"_s));
        QCOMPARE(named.label(), u"Devis Ternavia"_s);
        QCOMPARE(Session(base, u"   "_s, u"p1"_s, u" Projet "_s).label(), u" Projet "_s);
        QCOMPARE(Session(base).label(), u"Minuteur"_s);

        Session edited = named;
        edited.set(u" \n"_s, std::nullopt);
        QVERIFY(!edited.name && !edited.projectID && !edited.projectName);
        edited.set(u" Revue "_s, QPair<QString, QString>(u"p2"_s, u"Autre"_s));
        QCOMPARE(edited.name, std::optional<QString>(u"Revue"_s));
        QCOMPARE(edited.projectID, std::optional<QString>(u"p2"_s));
    }

    void jsonForm()
    {
        Session session(base);
        session.end = at(60);
        session.segments.append(Segment { u"Xcode"_s, std::nullopt, u"a.swift"_s, at(0), at(60) });
        const QJsonDocument written = QJsonDocument::fromJson(JsonWriter::write(session.toJson()));
        QCOMPARE(written.object().keys(), (QStringList { u"end"_s, u"segments"_s, u"start"_s }));
        QCOMPARE(written.object().value(u"segments"_s)[0].toObject().keys(),
            (QStringList { u"app"_s, u"document"_s, u"end"_s, u"start"_s }));
        const auto back = Session::fromJson(written.object());
        QVERIFY(back);
        QCOMPARE(back->segments, session.segments);
        QVERIFY(!back->name && !back->projectID && !back->projectName && !back->sentToRuddo);

        // Single quotes stand for double quotes, to keep the cases readable.
        const auto refused = [](const char* json) {
            const QByteArray text = QByteArray(json).replace('\'', '"');
            return !Session::fromJson(QJsonDocument::fromJson(text).object());
        };
        QVERIFY(refused("{'start':'2026-01-05T10:00:00Z'}"));
        QVERIFY(refused("{'segments':[]}"));
        QVERIFY(refused("{'start':'2026-01-05T10:00:00Z','segments':[{'app':'X','start':'2026-01-"
                        "05T10:00:00Z'}]}"));
        QVERIFY(refused("{'start':'2026-01-05T10:00:00Z','segments':[],'sentToRuddo':'yes'}"));
        QVERIFY(refused("{'start':'2026-01-05 10:00:00','segments':[]}"));
        QVERIFY(!refused(
            "{'start':'2026-01-05T10:00:00Z','segments':[],'name':'n','sentToRuddo':true}"));
    }
};

TAVIO_TEST(TrackerTest)
#include "TrackerTest.moc"
