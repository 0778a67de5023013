#include "Tools/TavioSetup.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

TavioSetup parsed(const QJsonObject& root)
{
    const auto setup = TavioSetup::parse(QJsonDocument(root).toJson());
    if (!setup)
        qFatal("no setup");
    return *setup;
}

QJsonObject link(const QString& name, const QString& url)
{
    return { { u"name"_s, name }, { u"url"_s, url } };
}

// Characters of two UTF-16 units each: "e" and a combining acute accent.
QString accented(int count)
{
    return u"e\u0301"_s.repeated(count);
}

} // namespace

class TavioSetupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rootChoice()
    {
        const auto fromAttributes = TavioSetup::parse(
            R"({"data": {"attributes": {"report_mission": "12"}, "report_to": "a@b.fr"}})");
        QVERIFY(fromAttributes);
        QCOMPARE(*fromAttributes, (TavioSetup { .reportMission = 12 }));

        const auto fromData = TavioSetup::parse(R"({"data": {"report_to": "a@b.fr"}})");
        QCOMPARE(fromData->reportTo, u"a@b.fr"_s);

        const auto dataArray
            = TavioSetup::parse(R"({"data": [{"report_to": "x@y.fr"}], "report_to": "a@b.fr"})");
        QCOMPARE(dataArray->reportTo, u"a@b.fr"_s);

        QCOMPARE(TavioSetup::parse("{}"), std::optional<TavioSetup>(TavioSetup {}));
        QVERIFY(!TavioSetup::parse("[]"));
        QVERIFY(!TavioSetup::parse("{nope"));
    }

    void links_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << u"https://example.fr/x?q=1"_s << true;
        QTest::newRow("http") << u"http://example.fr/"_s << false;
        QTest::newRow("https without host") << u"https:///x"_s << false;
        QTest::newRow("family open") << u"odrin://open?ref=vun:note/1"_s << true;
        QTest::newRow("family other host") << u"odrin://update"_s << false;
        QTest::newRow("mail") << u"mailto:a@b.fr"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("no scheme") << u"example.fr"_s << false;
    }

    void links()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(TavioSetup::isAllowedLink(url), allowed);
        const TavioSetup setup = parsed({ { u"links"_s, QJsonArray { link(u"L"_s, url) } } });
        QCOMPARE(setup.links.has_value(), allowed);
    }

    void linkFields()
    {
        QJsonObject withApp = link(u"  Spaced  "_s, u"https://a.fr"_s);
        withApp.insert(u"app"_s, u"Firefox"_s);
        QJsonObject badApp = link(u"B"_s, u"https://b.fr"_s);
        badApp.insert(u"app"_s, 3);
        const TavioSetup setup = parsed({ { u"links"_s,
            QJsonArray { withApp, badApp, link(QString(81, u'x'), u"https://c.fr"_s),
                link(u"   "_s, u"https://d.fr"_s),
                link(QString(80, u'é'), u"https://e.fr"_s) } } });
        const QList<QuickLink> expected { { u"Spaced"_s, u"https://a.fr"_s, u"Firefox"_s },
            { u"B"_s, u"https://b.fr"_s, std::nullopt },
            { QString(80, u'é'), u"https://e.fr"_s, std::nullopt } };
        QCOMPARE(setup.links, expected);
    }

    void linkLimits()
    {
        QJsonArray sixty;
        for (int i = 0; i < 60; ++i)
            sixty.append(link(u"L%1"_s.arg(i), u"https://a.fr/%1"_s.arg(i)));
        const TavioSetup many = parsed({ { u"links"_s, sixty } });
        QCOMPARE(many.links->size(), 50);
        QCOMPARE(many.links->last().name, u"L49"_s);

        const TavioSetup mixed
            = parsed({ { u"links"_s, QJsonArray { link(u"A"_s, u"https://a.fr"_s), 3 } } });
        QVERIFY(!mixed.links);
    }

    void openers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("kept");
        QTest::newRow("bare name") << u"vigilo"_s << u"Firefox"_s << true;
        QTest::newRow("https page") << u"a"_s << u"https://hub.fr/x"_s << true;
        QTest::newRow("https without host") << u"a"_s << u"https://"_s << false;
        QTest::newRow("other scheme") << u"a"_s << u"ftp://x"_s << false;
        QTest::newRow("empty") << u"a"_s << QString() << false;
        QTest::newRow("60 characters") << u"a"_s << QString(60, u'n') << true;
        QTest::newRow("61 characters") << u"a"_s << QString(61, u'n') << false;
        // Characters, not UTF-16 units.
        QTest::newRow("60 accented characters") << u"a"_s << accented(60) << true;
        QTest::newRow("61 accented characters") << u"a"_s << accented(61) << false;
        QTest::newRow("60 emoji") << u"a"_s << u"😀"_s.repeated(60) << true;
        QTest::newRow("key with a space") << u"a b"_s << u"Firefox"_s << false;
        QTest::newRow("key of 65") << QString(65, u'k') << u"Firefox"_s << false;
        QTest::newRow("key of 64") << QString(64, u'k') << u"Firefox"_s << true;
        // Openers are application names, never paths.
        QTest::newRow("absolute path") << u"a"_s << u"/usr/bin/xterm"_s << false;
        QTest::newRow("relative path") << u"a"_s << u"bin/evil"_s << false;
        QTest::newRow("backslash") << u"a"_s << u"a\\b"_s << false;
        QTest::newRow("dot start") << u"a"_s << u"..evil"_s << false;
        QTest::newRow("tilde start") << u"a"_s << u"~evil"_s << false;
        QTest::newRow("nul") << u"a"_s << u"Fire\u0000fox"_s << false;
        QTest::newRow("dotted id") << u"a"_s << u"fr.vun.nyra"_s << true;
    }

    void openers()
    {
        QFETCH(QString, key);
        QFETCH(QString, opener);
        QFETCH(bool, kept);
        const TavioSetup setup
            = parsed({ { u"apps"_s, QJsonObject { { key, opener }, { u"n"_s, 1 } } } });
        if (kept)
            QCOMPARE(setup.apps, (QMap<QString, QString> { { key, opener } }));
        else
            QVERIFY(!setup.apps);
    }

    void reportFields_data()
    {
        QTest::addColumn<QJsonValue>("to");
        QTest::addColumn<QJsonValue>("mission");
        QTest::addColumn<QString>("reportTo"); // null: absent
        QTest::addColumn<qint64>("reportMission"); // 0: absent
        QTest::newRow("trimmed address, number")
            << QJsonValue(u" \tnilo@vun.fr "_s) << QJsonValue(7) << u"nilo@vun.fr"_s << qint64(7);
        QTest::newRow("no final letters, zero")
            << QJsonValue(u"a@b"_s) << QJsonValue(0) << QString() << qint64(0);
        QTest::newRow("space, negative")
            << QJsonValue(u"a b@c.fr"_s) << QJsonValue(-3) << QString() << qint64(0);
        QTest::newRow("two at, fraction")
            << QJsonValue(u"a@b@c.fr"_s) << QJsonValue(2.5) << QString() << qint64(0);
        QTest::newRow("too long, letter") << QJsonValue(QString(112, u'a') + u"@b.fr.com"_s)
                                          << QJsonValue(u"1a"_s) << QString() << qint64(0);
        QTest::newRow("upper case, plus seven")
            << QJsonValue(u"A@B.FR"_s) << QJsonValue(u"+7"_s) << u"A@B.FR"_s << qint64(7);
        QTest::newRow("not text, spaced digits")
            << QJsonValue(3) << QJsonValue(u" 7"_s) << QString() << qint64(0);
        // 120 characters of 170 UTF-16 units are kept, 121 refused.
        const QString longest = accented(50) + u"@"_s + QString(66, u'b') + u".fr"_s;
        QTest::newRow("120 accented characters")
            << QJsonValue(longest) << QJsonValue(1) << longest << qint64(1);
        QTest::newRow("121 accented characters")
            << QJsonValue(u"b"_s + longest) << QJsonValue(1) << QString() << qint64(1);
        // Every Unicode space is a space.
        QTest::newRow("no-break space")
            << QJsonValue(u"a\u00A0b@c.fr"_s) << QJsonValue(1) << QString() << qint64(1);
        QTest::newRow("narrow no-break space in the domain")
            << QJsonValue(u"a@b\u202Fc.fr"_s) << QJsonValue(1) << QString() << qint64(1);
        QTest::newRow("em space") << QJsonValue(u"a\u2003b@c.fr"_s) << QJsonValue(1) << QString()
                                  << qint64(1);
        QTest::newRow("ideographic space")
            << QJsonValue(u"a\u3000b@c.fr"_s) << QJsonValue(1) << QString() << qint64(1);
        QTest::newRow("line separator")
            << QJsonValue(u"a\u2028b@c.fr"_s) << QJsonValue(1) << QString() << qint64(1);
    }

    void reportFields()
    {
        QFETCH(QJsonValue, to);
        QFETCH(QJsonValue, mission);
        QFETCH(QString, reportTo);
        QFETCH(qint64, reportMission);
        const TavioSetup setup
            = parsed({ { u"report_to"_s, to }, { u"report_mission"_s, mission } });
        QCOMPARE(setup.reportTo.value_or(QString()), reportTo);
        QCOMPARE(setup.reportMission.value_or(0), reportMission);
    }

    void installList()
    {
        const TavioSetup setup = parsed({ { u"install"_s,
            QJsonArray { u"Garno"_s, u" odrin "_s, u"garno"_s, u"tavio"_s, u"pombo"_s, 4,
                u"inconnu"_s } } });
        QCOMPARE(setup.install, (QStringList { u"garno"_s, u"odrin"_s }));
        QVERIFY(!parsed({ { u"install"_s, QJsonArray { u"tavio"_s } } }).install);

        const TavioSetup stored { .install = QStringList { u"nyra"_s, u"bogus"_s, u"odrin"_s } };
        const QList<TavioSetup::Install> expected { { VunApp::nyra, false },
            { VunApp::odrin, true } };
        QCOMPARE(stored.installList({ VunApp::odrin }), expected);
        QVERIFY(TavioSetup {}.installList({}).isEmpty());
    }

    void queries()
    {
        const TavioSetup setup { .links = QList<QuickLink> { { u"A"_s, u"https://A.fr/X"_s, {} },
                                     { u"B"_s, u"https://b.fr"_s, {} } },
            .apps = QMap<QString, QString> { { u"a"_s, u"Firefox"_s }, { u"b"_s, u"Nyra"_s } } };
        QCOMPARE(setup.newLinks({ u"https://a.fr/x"_s }),
            (QList<QuickLink> { { u"B"_s, u"https://b.fr"_s, {} } }));
        QVERIFY(TavioSetup {}.newLinks({}).isEmpty());

        SourcesConfig config;
        config.apps = QMap<QString, QString> { { u"b"_s, u"Mine"_s } };
        const SourcesConfig merged = setup.merged(config);
        QCOMPARE(merged.apps,
            (QMap<QString, QString> { { u"a"_s, u"Firefox"_s }, { u"b"_s, u"Mine"_s } }));
        QCOMPARE(TavioSetup {}.merged(config), config);

        QCOMPARE(TavioSetup {}.summaryRecipient(), TavioSetup::defaultReportTo());
        QCOMPARE((TavioSetup { .reportTo = u"x@y.fr"_s }.summaryRecipient()), u"x@y.fr"_s);
    }

    void fileRoundTrip()
    {
        TempEnv env;
        QCOMPARE(TavioSetup::url(), env.support() + u"/Tavio/setup.json"_s);
        const TavioSetup setup { .links
            = QList<QuickLink> { { u"A"_s, u"https://a.fr/x"_s, u"F"_s } },
            .apps = QMap<QString, QString> { { u"a"_s, u"Firefox"_s } },
            .reportTo = u"a@b.fr"_s,
            .reportMission = 3,
            .install = QStringList { u"odrin"_s } };
        setup.save(TavioSetup::url());
        QCOMPARE(TavioSetup::load(TavioSetup::url()), setup);
        const QByteArray text = env.readFile(TavioSetup::url());
        QVERIFY(text.contains("\"https://a.fr/x\""));
        QVERIFY(text.indexOf("\"apps\"") < text.indexOf("\"report_to\""));

        QVERIFY(env.writeFile(TavioSetup::url(), R"({"report_mission": "x"})"));
        QCOMPARE(TavioSetup::load(TavioSetup::url()), TavioSetup {});
        QCOMPARE(TavioSetup::load(env.path(u"missing.json"_s)), TavioSetup {});
    }

    void starter()
    {
        const QList<QuickLink> plain = starterLinks(std::nullopt);
        QCOMPARE(plain.size(), 6);
        QCOMPARE(plain[4].url, u"https://drive.google.com/drive/search?q={argument}"_s);
        for (const QuickLink& link : plain)
            QVERIFY2(TavioSetup::isAllowedLink(QString(link.url).replace(u"{argument}"_s, u"x"_s)),
                qPrintable(link.url));

        const QList<QuickLink> withSandbox
            = starterLinks(QUrl::fromLocalFile(u"/home/n/Documents/Elvane/Bac à sable/"_s));
        QCOMPARE(withSandbox.size(), 7);
        QCOMPARE(withSandbox.last().name, u"Elvane \u00B7 Bac à sable"_s);
        QCOMPARE(
            withSandbox.last().url, u"file:///home/n/Documents/Elvane/Bac%20%C3%A0%20sable/"_s);
    }
};

TAVIO_TEST(TavioSetupTest)
#include "TavioSetupTest.moc"
