#include "Time/WorkBlock.h"
#include "Time/Category.h"
#include "Time/CreatedProject.h"
#include "Time/Session.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QDateTime base = QDateTime(QDate(2026, 5, 2), QTime(10, 0), QTimeZone::utc());

QDateTime clockTime(const QString& hhmmss)
{
    return QDateTime(base.date(), QTime::fromString(hhmmss, u"HH:mm:ss"_s), QTimeZone::utc());
}

// "app|title from-to" segments, times as HH:mm:ss.
Session sessionOf(const QStringList& parts)
{
    Session session(base.addMSecs(700));
    for (const QString& part : parts) {
        const QStringList words = part.split(u' ');
        const QStringList item = words[0].split(u'|');
        const QStringList times = words[1].split(u'-');
        Segment segment { item[0], std::nullopt, std::nullopt, clockTime(times[0]),
            clockTime(times[1]) };
        if (item.size() > 1)
            segment.title = QString(item[1]).replace(u'_', u' ');
        session.segments.append(segment);
    }
    return session;
}

QString describe(const QList<WorkBlock>& blocks)
{
    QStringList out;
    for (const WorkBlock& b : blocks)
        out.append(u"%1 %2-%3 %4 %5 %6 %7"_s.arg(b.clientID.section(u'-', 2),
            b.start.toString(u"HH:mm:ss"_s), b.end.toString(u"HH:mm:ss"_s),
            QString::number(b.seconds), b.theme.value_or(u"~"_s), b.app,
            b.window.value_or(u"~"_s)));
    return out.join(u"; "_s);
}

QByteArray sortedJson(const Json& json)
{
    JsonFormat format;
    format.sortKeys = true;
    return JsonWriter::write(json, format);
}

} // namespace

class WorkBlockTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void workBlocks_data()
    {
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QString>("expected");

        QTest::newRow("same theme joins across apps") << QStringList {
            u"Mail|devis_A 10:00:00-10:05:00"_s, u"Pages|devis_A_-_Pages 10:06:30-10:10:00"_s
        } << u"0 10:00:00-10:10:00 510 A Mail devis A"_s;
        QTest::newRow("a gap of 120 s splits")
            << QStringList { u"Mail|devis 10:00:00-10:05:00"_s, u"Pages|devis 10:07:00-10:10:00"_s }
            << u"0 10:00:00-10:05:00 300 A Mail devis; 1 10:07:00-10:10:00 180 A Pages devis"_s;
        QTest::newRow("only the last block grows") << QStringList {
            u"Mail|client 10:00:00-10:02:00"_s, u"Mail|devis 10:02:00-10:04:00"_s,
            u"Mail|client 10:04:00-10:06:00"_s
        } << u"0 10:00:00-10:02:00 120 B Mail client; 1 10:02:00-10:04:00 120 A Mail devis; 2 10:04:00-10:06:00 120 B Mail client"_s;
        QTest::newRow("no theme joins by app, 3 minutes apart split") << QStringList {
            u"Safari|Le_Monde 10:00:00-10:02:00"_s, u"Safari|Le_Monde 10:05:00-10:07:00"_s
        } << u"0 10:00:00-10:02:00 120 ~ Safari Le Monde; 1 10:05:00-10:07:00 120 ~ Safari Le Monde"_s;
        QTest::newRow("overlap joins")
            << QStringList { u"Safari 10:00:00-10:02:00"_s, u"Safari 10:01:00-10:03:00"_s }
            << u"0 10:00:00-10:03:00 240 ~ Safari ~"_s;
        QTest::newRow("short blocks dropped, numbering from 0")
            << QStringList { u"Mail|devis 10:00:00-10:00:30"_s, u"Safari 10:10:00-10:11:30"_s,
                   u"Mail|client 10:20:00-10:20:45"_s }
            << u"0 10:10:00-10:11:30 90 ~ Safari ~"_s;
        QTest::newRow("short blocks gathered") << QStringList { u"Mail|devis 10:00:00-10:00:30"_s,
            u"Xcode 10:10:00-10:10:20"_s, u"Pages|devis 10:20:00-10:20:25"_s }
                                               << u"0 10:00:00-10:20:25 75 A Mail ~"_s;
        QTest::newRow("gathered tie: first key met wins")
            << QStringList { u"Xcode 10:00:00-10:00:30"_s, u"Mail|devis 10:10:00-10:10:30"_s }
            << u"0 10:00:00-10:10:30 60 ~ Xcode ~"_s;
        QTest::newRow("too little in all") << QStringList { u"Xcode 10:00:00-10:00:50"_s } << u""_s;
        QTest::newRow("no segments") << QStringList() << u""_s;
    }

    void workBlocks()
    {
        QFETCH(QStringList, segments);
        QFETCH(QString, expected);
        const QList<ThemeRule> rules { { u"A"_s, { u"devis"_s } }, { u"B"_s, { u"client"_s } } };
        const Session session = sessionOf(segments);
        const QList<WorkBlock> blocks = session.workBlocks(rules, 60);
        QCOMPARE(describe(blocks), expected);
        for (const WorkBlock& block : blocks)
            QVERIFY(block.clientID.startsWith(u"tavio-%1-"_s.arg(base.toSecsSinceEpoch())));
    }

    void suggestTarget_data()
    {
        QTest::addColumn<QString>("theme"); // null: none
        QTest::addColumn<QString>("expected"); // title, or null

        QTest::newRow("step before mission") << u"Infra VUN"_s << u"Nginx upgrade"_s;
        QTest::newRow("theme in a mission") << u"Site"_s << u"Site vitrine"_s;
        QTest::newRow("folded subtitle") << u"Boulangerie"_s << u"Maquette"_s;
        QTest::newRow("short words only") << u"Ab"_s << QString();
        QTest::newRow("no theme") << QString() << QString();
        QTest::newRow("nothing matches") << u"Compta"_s << QString();
    }

    void suggestTarget()
    {
        QFETCH(QString, theme);
        QFETCH(QString, expected);
        const QList<ThemeRule> rules { { u"Infra VUN"_s, { u"vun-observe"_s, u"nginx"_s } },
            { u"Ab"_s, {} } };
        const QList<WorkTarget> targets { { 1, std::nullopt, u"Infra VUN hosting"_s, std::nullopt },
            { 2, std::nullopt, u"Site vitrine"_s, u"Ops"_s },
            { 9, 5, u"Nginx upgrade"_s, u"Ops"_s }, { 3, 7, u"Maquette"_s, u"BOULANGÉRIE"_s } };
        WorkBlock block;
        if (!theme.isNull())
            block.theme = theme;
        const auto found = ::suggestTarget(block, targets, rules);
        QCOMPARE(found ? found->title : QString(), expected);
    }

    void timePayload_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("UTC")
            << QByteArray("UTC")
            << QByteArray(
                   "{\"blocks\":[{\"app\":\"Pages\",\"client_id\":\"tavio-1-1\",\"end\":\"2026-05-"
                   "02T10:10:00Z\","
                   "\"mission_id\":12,\"seconds\":90,\"start\":\"2026-05-02T10:00:00Z\",\"step_"
                   "id\":3,"
                   "\"theme\":\"A\",\"title\":\"devis.pages\",\"window\":\"devis.pages\"},"
                   "{\"app\":\"Mail\",\"client_id\":\"tavio-1-2\",\"end\":\"2026-12-31T23:30:00Z\","
                   "\"mission_id\":4,\"seconds\":-3,\"start\":\"2026-12-31T23:00:00Z\"}]}");
        QTest::newRow("Europe/Paris")
            << QByteArray("Europe/Paris")
            << QByteArray(
                   "{\"blocks\":[{\"app\":\"Pages\",\"client_id\":\"tavio-1-1\",\"end\":\"2026-05-"
                   "02T12:10:00+02:00\","
                   "\"mission_id\":12,\"seconds\":90,\"start\":\"2026-05-02T12:00:00+02:00\","
                   "\"step_id\":3,"
                   "\"theme\":\"A\",\"title\":\"devis.pages\",\"window\":\"devis.pages\"},"
                   "{\"app\":\"Mail\",\"client_id\":\"tavio-1-2\",\"end\":\"2027-01-01T00:30:00+01:"
                   "00\","
                   "\"mission_id\":4,\"seconds\":-3,\"start\":\"2027-01-01T00:00:00+01:00\"}]}");
    }

    void timePayload()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QByteArray, expected);
        const QDateTime newYear(QDate(2026, 12, 31), QTime(23, 0), QTimeZone::utc());
        const QList<WorkBlock> blocks {
            { u"tavio-1-0"_s, base, base.addSecs(60), 60, u"A"_s, u"Xcode"_s, u"x"_s, std::nullopt,
                3 },
            { u"tavio-1-1"_s, base, base.addSecs(600), 89.5, u"A"_s, u"Pages"_s, u"devis.pages"_s,
                12, 3 },
            { u"tavio-1-2"_s, newYear, newYear.addSecs(1800), -2.5, std::nullopt, u"Mail"_s,
                std::nullopt, 4, std::nullopt },
        };
        QCOMPARE(sortedJson(::timePayload(blocks, QTimeZone(zone))), expected);
        QCOMPARE(sortedJson(::timePayload({ blocks[0] }, QTimeZone(zone))),
            QByteArray("{\"blocks\":[]}"));
        WorkBlock endless = blocks[2];
        endless.seconds = qInf();
        QVERIFY(sortedJson(::timePayload({ endless }, QTimeZone(zone))).contains("\"seconds\":0,"));
    }

    void jsonRoundTrip()
    {
        const WorkBlock block { u"tavio-1-0"_s, base, base.addSecs(60), 60.5, u"A"_s, u"Xcode"_s,
            std::nullopt, 9, std::nullopt };
        const QJsonDocument written = QJsonDocument::fromJson(JsonWriter::write(block.toJson()));
        QCOMPARE(WorkBlock::fromJson(written.object()), std::optional<WorkBlock>(block));
        QVERIFY(!written.object().contains(u"window"_s) && !written.object().contains(u"stepID"_s));
        for (double seconds : { 1e300, -5.0, 1e10 }) {
            QJsonObject wrong = written.object();
            wrong[u"seconds"_s] = seconds;
            QVERIFY(!WorkBlock::fromJson(wrong));
        }
        QJsonObject huge = written.object();
        huge[u"missionID"_s] = 1e300;
        QVERIFY(!WorkBlock::fromJson(huge));
        huge[u"missionID"_s] = 2.5;
        QVERIFY(!WorkBlock::fromJson(huge));

        const WorkTarget target { 3, 7, u"Maquette"_s, std::nullopt };
        QCOMPARE(WorkTarget::fromJson(
                     QJsonDocument::fromJson(JsonWriter::write(target.toJson())).object()),
            std::optional<WorkTarget>(target));
        QCOMPARE(qHash(target), qHash(WorkTarget(target)));
    }

    void parseWorkHome_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected");

        QTest::newRow("envelope with attributes")
            << QByteArray("{\"data\":{\"attributes\":{\"tasks\":{\"items\":[{\"id\":\"7\","
                          "\"mission_id\":3,\"title\":\"Maquette\","
                          "\"mission_title\":\"Site\"}]},\"projects\":{\"items\":[{\"id\":3,"
                          "\"title\":\"Site\",\"company_name\":\"Boulangerie\"}]}}}}")
            << u"3/7 Maquette (Site); 3 Site (Boulangerie)"_s;
        QTest::newRow("envelope without attributes") << QByteArray(
            "{\"data\":{\"projects\":{\"items\":[{\"id\":\"+42\",\"title\":\"Ops\"}]}}}")
                                                     << u"42 Ops"_s;
        QTest::newRow("top level") << QByteArray(
            "{\"projects\":{\"items\":[{\"id\":5,\"title\":\"A\",\"company_name\":3}]},"
            "\"tasks\":{\"items\":[{\"id\":1,\"mission_id\":\"-2\",\"title\":\"T\"}]}}")
                                   << u"-2/1 T; 5 A"_s;
        QTest::newRow("invalid items skipped") << QByteArray(
            "{\"tasks\":{\"items\":[{\"id\":\"1 "
            "\",\"mission_id\":1,\"title\":\"a\"},{\"id\":1.5,\"mission_id\":1,\"title\":\"b\"},"
            "{\"id\":1,\"title\":\"no "
            "mission\"},{\"id\":1,\"mission_id\":1,\"title\":2},{\"id\":\"+\",\"mission_id\":1,"
            "\"title\":\"c\"},"
            "{\"id\":1e300,\"mission_id\":1,\"title\":\"d\"},{\"id\":\"99999999999999999999\","
            "\"mission_id\":1,\"title\":\"e\"},"
            "7,{\"id\":2,\"mission_id\":1,\"title\":\"kept\"}]},\"projects\":[]}")
                                               << u"1/2 kept"_s;
        QTest::newRow("invalid JSON") << QByteArray("{\"tasks\":") << u""_s;
        QTest::newRow("top-level array") << QByteArray("[{\"id\":1,\"title\":\"A\"}]") << u""_s;
    }

    void parseWorkHome()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        QStringList out;
        for (const WorkTarget& t : ::parseWorkHome(reply)) {
            QString line = t.stepID ? u"%1/%2 %3"_s.arg(t.missionID).arg(*t.stepID).arg(t.title)
                                    : u"%1 %2"_s.arg(t.missionID).arg(t.title);
            if (t.subtitle)
                line += u" (%1)"_s.arg(*t.subtitle);
            out.append(line);
        }
        QCOMPARE(out.join(u"; "_s), expected);
    }

    void createProjectPayload_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("trimmed")
            << u"  Site vitrine \n"_s << u"\tBoulangerie du Port "_s
            << QByteArray("{\"title\":\"Site vitrine\",\"client\":\"Boulangerie du Port\"}");
        QTest::newRow("blank client")
            << u"Site"_s << u"   "_s << QByteArray("{\"title\":\"Site\"}");
        QTest::newRow("empty title") << u""_s << u""_s << QByteArray("{\"title\":\"\"}");
    }

    void createProjectPayload()
    {
        QFETCH(QString, title);
        QFETCH(QString, client);
        QFETCH(QByteArray, expected);
        QCOMPARE(JsonWriter::write(::createProjectPayload(title, client)), expected);
    }

    void parseCreatedProject_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("expected"); // "id|title|client|url", or null for nothing

        QTest::newRow("envelope") << QByteArray(
            "{\"data\":{\"attributes\":{\"id\":57,\"title\":\"Site vitrine\","
            "\"url\":\"https://hub.example/missions/57\"}}}")
                                  << u"57|Site vitrine|~|https://hub.example/missions/57"_s;
        QTest::newRow("id as text")
            << QByteArray("{\"id\":\"57\",\"client\":\"Port\"}") << u"57||Port|~"_s;
        QTest::newRow("id with plus") << QByteArray("{\"id\":\"+8\",\"title\":3}") << u"8||~|~"_s;
        QTest::newRow("url not valid")
            << QByteArray("{\"id\":57,\"title\":\"S\",\"url\":\"pas une url\"}") << u"57|S|~|~"_s;
        QTest::newRow("id abc") << QByteArray("{\"id\":\"abc\"}") << QString();
        QTest::newRow("id 0") << QByteArray("{\"id\":0}") << QString();
        QTest::newRow("id -3") << QByteArray("{\"id\":-3}") << QString();
        QTest::newRow("id fraction") << QByteArray("{\"id\":5.5}") << QString();
        QTest::newRow("id huge") << QByteArray("{\"id\":1e30}") << QString();
        QTest::newRow("id too long")
            << QByteArray("{\"id\":\"99999999999999999999\"}") << QString();
        QTest::newRow("id null") << QByteArray("{\"id\":null}") << QString();
        QTest::newRow("no id") << QByteArray("{\"title\":\"S\"}") << QString();
        QTest::newRow("not an object") << QByteArray("[57]") << QString();
        QTest::newRow("not JSON") << QByteArray("<html>") << QString();
    }

    void parseCreatedProject()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        const auto project = ::parseCreatedProject(reply);
        QCOMPARE(project.has_value(), !expected.isNull());
        if (project)
            QCOMPARE(u"%1|%2|%3|%4"_s.arg(project->id)
                         .arg(project->title, project->client.value_or(u"~"_s),
                             project->url ? project->url->toString() : u"~"_s),
                expected);
    }
};

TAVIO_TEST(WorkBlockTest)
#include "WorkBlockTest.moc"
