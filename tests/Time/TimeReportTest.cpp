#include "Time/TimeReport.h"
#include "Time/Category.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QDateTime base = QDateTime(QDate(2026, 1, 5), QTime(10, 0), QTimeZone::utc());

// "app|title|document seconds" segments, one after the other from base.
Session sessionOf(const QStringList& parts)
{
    Session session(base);
    QDateTime at = base;
    for (const QString& part : parts) {
        const qsizetype space = part.lastIndexOf(u' ');
        const QStringList item = part.left(space).split(u'|');
        const double seconds = part.mid(space + 1).toDouble();
        Segment segment { item[0], std::nullopt, std::nullopt, at,
            at.addMSecs(qint64(seconds * 1000)) };
        if (item.size() > 1 && !item[1].isEmpty())
            segment.title = item[1];
        if (item.size() > 2)
            segment.document = item[2];
        session.segments.append(segment);
        at = segment.end;
    }
    return session;
}

QString describe(const QList<Block>& blocks)
{
    QStringList out;
    for (const Block& block : blocks)
        out.append(u"%1=%2"_s.arg(block.label).arg(block.seconds));
    return out.join(u", "_s);
}

} // namespace

class TimeReportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void totals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<double>("minSeconds");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no segments") << u"category"_s << QStringList() << 0.0 << u""_s;
        QTest::newRow("ties by label")
            << u"category"_s
            << QStringList { u"Safari|Le Monde 30"_s, u"Figma 30"_s, u"Xcode 50"_s } << 0.0
            << u"Dev=50, Design=30, Web=30"_s;
        QTest::newRow("summed per category")
            << u"category"_s
            << QStringList { u"Xcode 20"_s, u"Mail 100"_s, u"Terminal 90"_s, u"Calculator 5"_s }
            << 0.0 << u"Dev=110, Communication=100, Autre=5"_s;
        QTest::newRow("at the minimum stays")
            << u"app"_s
            << QStringList { u"Xcode 60"_s, u"Mail 59.5"_s, u"Xcode 0.5"_s, u"Safari 61"_s } << 60.0
            << u"Safari=61, Xcode=60.5"_s;
        QTest::newRow("exactly the minimum")
            << u"app"_s << QStringList { u"Xcode 60"_s } << 60.0 << u"Xcode=60"_s;
        QTest::newRow("ties in code-point order")
            << u"app"_s << QStringList { u"Éditeur 10"_s, u"Zed 10"_s, u"Atom 10"_s, u"atom 10"_s }
            << 0.0 << u"Atom=10, Zed=10, atom=10, Éditeur=10"_s;
        QTest::newRow("themes, rest without")
            << u"theme"_s
            << QStringList { u"Mail|Ternavia devis 40"_s, u"Safari 30"_s, u"Code|a — site 30"_s }
            << 0.0 << u"Ternavia=40, Sans thème=30, site=30"_s;
        QTest::newRow("items")
            << u"item"_s
            << QStringList { u"Aperçu||devis.pdf 30"_s, u"Mail||devis.pdf 20"_s,
                   u"Pages|Rapport - Pages 25"_s, u"Safari 100"_s, u"Pages| - Pages 40"_s,
                   u"Aperçu||devis.pdf 5"_s }
            << 0.0 << u"devis.pdf · Aperçu=35, Rapport · Pages=25, devis.pdf · Mail=20"_s;
    }

    void totals()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, segments);
        QFETCH(double, minSeconds);
        QFETCH(QString, expected);

        const Session session = sessionOf(segments);
        const QList<ThemeRule> rules { { u"Ternavia"_s, { u"ternavia"_s } } };
        QList<Block> result;
        if (kind == u"category")
            result = session.byCategory(minSeconds);
        else if (kind == u"app")
            result = session.blocks(minSeconds);
        else if (kind == u"theme")
            result = session.byTheme(rules, minSeconds);
        else
            result = session.byItem(minSeconds);
        QCOMPARE(describe(result), expected);
    }

    void themesWithoutRules()
    {
        const Session session = sessionOf({ u"Mail 10"_s, u"Safari 20"_s });
        QCOMPARE(describe(session.byTheme({}, 0)), u"Sans thème=30"_s);
    }

    void sessionsOfAnInterval()
    {
        QList<Session> all;
        for (int hour : { 8, 10, 9, 12, 10 }) {
            Session s(base.addSecs((hour - 10) * 3600));
            s.name = QString::number(all.size());
            all.append(s);
        }
        QStringList kept;
        for (const Session& s : sessions(all, base.addSecs(-3600), base.addSecs(7200)))
            kept.append(*s.name);
        QCOMPARE(kept, (QStringList { u"1"_s, u"4"_s, u"2"_s }));
    }

    void sessionsOfADay()
    {
        const Calendar paris { QTimeZone("Europe/Paris"), Qt::Monday };
        // 22:59Z on the 4th is 23:59 in Paris, the day before.
        QList<Session> all { Session(QDateTime(QDate(2026, 1, 4), QTime(22, 59), QTimeZone::utc())),
            Session(QDateTime(QDate(2026, 1, 4), QTime(23, 0), QTimeZone::utc())),
            Session(QDateTime(QDate(2026, 1, 5), QTime(22, 59), QTimeZone::utc())),
            Session(QDateTime(QDate(2026, 1, 5), QTime(23, 0), QTimeZone::utc())) };
        all[0].end = all[1].start.addSecs(3600);
        const QList<Session> today = sessions(all, base, paris);
        QCOMPARE(today.size(), 2);
        QCOMPARE(today[0].start, all[2].start);
        QCOMPARE(today[1].start, all[1].start);
    }

    void timingBody_data()
    {
        QTest::addColumn<QString>("name"); // null: none
        QTest::addColumn<QString>("project"); // null: none
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QByteArray>("expected"); // empty: no record

        const QByteArray named
            = "{\"kind\":\"human\",\"label\":\"Devis\",\"ms\":90000,\"ok\":true,"
              "\"project_id\":\"p1\",\"source\":\"tavio\",\"started_at\":\"2026-01-05T10:00:00Z\"}";
        QTest::newRow("named") << u"Devis"_s << u"p1"_s << QStringList { u"X 30"_s, u"Y 60"_s }
                               << named;
        QTest::newRow("unnamed")
            << QString() << u"p1"_s << QStringList { u"X 60"_s }
            << QByteArray(named).replace("\"Devis\"", "\"minuteur\"").replace("90000", "60000");
        QTest::newRow("under a minute")
            << u"Devis"_s << u"p1"_s << QStringList { u"X 59.9"_s } << QByteArray();
        QTest::newRow("empty project")
            << u"Devis"_s << u""_s << QStringList { u"X 90"_s } << QByteArray();
        QTest::newRow("no project")
            << u"Devis"_s << QString() << QStringList { u"X 90"_s } << QByteArray();
        QTest::newRow("no segments") << u"Devis"_s << u"p1"_s << QStringList() << QByteArray();
    }

    void timingBody()
    {
        QFETCH(QString, name);
        QFETCH(QString, project);
        QFETCH(QStringList, segments);
        QFETCH(QByteArray, expected);

        Session session = sessionOf(segments);
        if (!name.isNull())
            session.name = name;
        if (!project.isNull()) {
            session.projectID = project;
            session.projectName = u"Projet"_s;
        }
        const auto body = ::timingBody(session);
        QCOMPARE(body.has_value(), !expected.isEmpty());
        if (body) {
            JsonFormat sorted;
            sorted.sortKeys = true;
            QCOMPARE(JsonWriter::write(*body, sorted), expected);
        }
    }

    void clockAndHuman_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("human");
        QTest::newRow("7") << 7.0 << u"0:07"_s << u"0 min"_s;
        QTest::newRow("59") << 59.0 << u"0:59"_s << u"0 min"_s;
        QTest::newRow("59.99") << 59.99 << u"0:59"_s << u"0 min"_s;
        QTest::newRow("725") << 725.0 << u"12:05"_s << u"12 min"_s;
        QTest::newRow("3599") << 3599.0 << u"59:59"_s << u"59 min"_s;
        QTest::newRow("3599.5") << 3599.5 << u"59:59"_s << u"59 min"_s;
        QTest::newRow("3600") << 3600.0 << u"1:00:00"_s << u"1 h 00"_s;
        QTest::newRow("5400") << 5400.0 << u"1:30:00"_s << u"1 h 30"_s;
        QTest::newRow("36189") << 36189.0 << u"10:03:09"_s << u"10 h 03"_s;
        QTest::newRow("45000") << 45000.0 << u"12:30:00"_s << u"12 h 30"_s;
        QTest::newRow("negative") << -5.0 << u"0:00"_s << u"0 min"_s;
        QTest::newRow("nan") << qQNaN() << u"0:00"_s << u"0 min"_s;
        QTest::newRow("infinity") << qInf() << u"277777777:46:40"_s << u"277777777 h 46"_s;
    }

    void clockAndHuman()
    {
        QFETCH(double, seconds);
        QFETCH(QString, clock);
        QFETCH(QString, human);
        QCOMPARE(::clock(seconds), clock);
        QCOMPARE(::human(seconds), human);
    }
};

TAVIO_TEST(TimeReportTest)
#include "TimeReportTest.moc"
