#include "Time/FolderClock.h"
#include "Base/Json.h"

#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QDateTime t0 = QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());

QDateTime at(const QString& seconds)
{
    return t0.addMSecs(qint64(std::llround(seconds.toDouble() * 1000)));
}

// "a@30+60": folder a, opened at t0 + 30 s, 60 s long.
QString describe(const QList<FolderTime>& stretches)
{
    QStringList parts;
    for (const FolderTime& s : stretches)
        parts.append(
            u"%1@%2+%3"_s.arg(s.folder).arg(double(t0.msecsTo(s.start)) / 1000).arg(s.seconds));
    return parts.join(u' ');
}

} // namespace

class FolderClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Steps: "s <folder> <seconds>" samples ("-" for no folder), "t" takes, "p" puts back what
    // the last take gave.
    void sequences_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("last"); // "folder@seconds", or empty when absent
        QTest::addColumn<QString>("taken"); // what the last take gave

        QTest::newRow("one sample adds nothing")
            << u"s a 0"_s << u""_s << false << u"a@0"_s << u""_s;
        QTest::newRow("two samples open a stretch at the first")
            << u"s a 0; s a 30"_s << u"a@0+30"_s << true << u"a@30"_s << u""_s;
        QTest::newRow("a running stretch grows")
            << u"s a 0; s a 30; s a 60"_s << u"a@0+60"_s << true << u"a@60"_s << u""_s;
        QTest::newRow("a gap of exactly 90 s counts")
            << u"s a 0; s a 90"_s << u"a@0+90"_s << true << u"a@90"_s << u""_s;
        QTest::newRow("a gap just over 90 s ends the stretch")
            << u"s a 0; s a 30; s a 120.001"_s << u"a@0+30"_s << false << u"a@120.001"_s << u""_s;
        QTest::newRow("the gap boundary is from the last sample")
            << u"s a 0; s a 90; s a 180"_s << u"a@0+180"_s << true << u"a@180"_s << u""_s;
        QTest::newRow("a sample at the same instant ends the stretch")
            << u"s a 0; s a 30; s a 30"_s << u"a@0+30"_s << false << u"a@30"_s << u""_s;
        QTest::newRow("a sample before the last moves last back")
            << u"s a 0; s a 30; s a 20; s a 50"_s << u"a@0+30 a@20+30"_s << true << u"a@50"_s
            << u""_s;
        QTest::newRow("a new folder counts from its second sample")
            << u"s a 0; s a 30; s b 60; s b 90"_s << u"a@0+30 b@60+30"_s << true << u"b@90"_s
            << u""_s;
        QTest::newRow("folders compare exactly")
            << u"s a 0; s A 30"_s << u""_s << false << u"A@30"_s << u""_s;
        QTest::newRow("no folder ends the stretch and forgets the sample")
            << u"s a 0; s a 30; s - 60"_s << u"a@0+30"_s << false << u""_s << u""_s;
        QTest::newRow("after no folder two samples are needed again")
            << u"s a 0; s - 30; s a 60; s a 90"_s << u"a@60+30"_s << true << u"a@90"_s << u""_s;
        QTest::newRow("a take hands over the running stretch")
            << u"s a 0; s a 30; t"_s << u""_s << false << u"a@30"_s << u"a@0+30"_s;
        QTest::newRow("after a take the next stretch starts at the previous sample")
            << u"s a 0; s a 30; t; s a 60"_s << u"a@30+30"_s << true << u"a@60"_s << u"a@0+30"_s;
        QTest::newRow("put back goes ahead and the new stretch keeps growing")
            << u"s a 0; s a 30; t; s a 60; p; s a 90"_s << u"a@0+30 a@30+60"_s << true << u"a@90"_s
            << u"a@0+30"_s;
        QTest::newRow("put back leaves a watching clock watching")
            << u"s a 0; s a 30; t; p; s a 60"_s << u"a@0+30 a@30+30"_s << true << u"a@60"_s
            << u"a@0+30"_s;
        QTest::newRow("put back keeps the order of several stretches")
            << u"s a 0; s a 30; s b 40; s b 50; t; s b 60; p"_s << u"a@0+30 b@40+10 b@50+10"_s
            << true << u"b@60"_s << u"a@0+30 b@40+10"_s;
        QTest::newRow("an empty take") << u"t; s a 0"_s << u""_s << false << u"a@0"_s << u""_s;
    }
    void sequences()
    {
        QFETCH(QString, steps);
        QFETCH(QString, pending);
        QFETCH(bool, running);
        QFETCH(QString, last);
        QFETCH(QString, taken);

        FolderClock clock(90);
        QList<FolderTime> took;
        for (const QString& step : steps.split(u';')) {
            const QStringList words = step.trimmed().split(u' ');
            if (words[0] == u"s") {
                const std::optional<QString> folder
                    = words[1] == u"-" ? std::nullopt : std::optional<QString>(words[1]);
                clock.sample(folder, at(words[2]));
            } else if (words[0] == u"t") {
                took = clock.take();
            } else {
                clock.putBack(took);
            }
            // The invariant holds after every step.
            if (clock.running())
                QVERIFY(!clock.pending().isEmpty() && clock.last()
                    && clock.pending().last().folder == clock.last()->folder);
        }
        QCOMPARE(describe(clock.pending()), pending);
        QCOMPARE(clock.running(), running);
        const QString lastText = clock.last()
            ? u"%1@%2"_s.arg(clock.last()->folder).arg(double(t0.msecsTo(clock.last()->at)) / 1000)
            : QString();
        QCOMPARE(lastText, last);
        QCOMPARE(describe(took), taken);
    }

    void timeLogRecord()
    {
        const FolderTime stretch { u"/home/nilo/projets/tavio"_s, at(u"30.6"_s), 1800.25 };
        QCOMPARE(JsonWriter::write(timingBody(stretch)),
            QByteArray(
                "{\"kind\":\"human\",\"label\":\"zaro\",\"folder\":\"/home/nilo/projets/tavio\","
                "\"ms\":1800250,\"started_at\":\"2026-03-02T09:00:30Z\",\"source\":\"tavio\","
                "\"ok\":true}"));
    }

    void msRoundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("half up") << 0.0625 << qint64(63);
        QTest::newRow("below half") << 0.0624 << qint64(62);
        QTest::newRow("whole") << 90.0 << qint64(90000);
        QTest::newRow("another half up") << 0.1875 << qint64(188);
    }
    void msRoundsHalvesAwayFromZero()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, ms);
        const Json body = timingBody(FolderTime { u"/x"_s, t0, seconds });
        QVERIFY(body.value(u"ms"_s).isInteger());
        QCOMPARE(body.value(u"ms"_s).toInteger(), ms);
    }
};

TAVIO_TEST(FolderClockTest)
#include "FolderClockTest.moc"
