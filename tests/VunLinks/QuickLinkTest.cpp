#include "VunLinks/QuickLink.h"
#include "VunLinks/LinkFailure.h"

#include "support/TestMain.h"

#include <QFile>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

QuickLink link(const QString& url)
{
    return { u"Lien"_s, url, std::nullopt };
}

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(VUNLINKS_FIXTURES) + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace

class QuickLinkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void argumentNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("named then bare") << u"x://a?c={argument name=\"Client\"}&t={argument}"_s
                                         << QStringList { u"Client"_s, u"texte"_s };
        QTest::newRow("name after another attribute")
            << u"x://a?q={argument default=\"1\" name=\"Client\"}"_s << QStringList { u"texte"_s };
        QTest::newRow("empty name")
            << u"x://a?q={argument name=\"\"}"_s << QStringList { QString() };
        QTest::newRow("other placeholders") << u"x://a?q={clipboard}&d={date}"_s << QStringList();
        QTest::newRow("case-sensitive") << u"x://a?q={Argument}"_s << QStringList();
    }
    void argumentNames()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, names);
        QCOMPARE(link(url).argumentNames(), names);
    }

    void filled_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("clipboard"); // "<none>" for an empty clipboard
        QTest::addColumn<QString>("expected");
        const QString search = u"odrin://search?q={argument}&t={argument}"_s;
        QTest::newRow("two arguments") << search << QStringList { u"a b"_s, u"c&d"_s }
                                       << u"<none>"_s << u"odrin://search?q=a%20b&t=c%26d"_s;
        QTest::newRow("arguments run out")
            << search << QStringList { u"a b"_s } << u"<none>"_s << u"odrin://search?q=a%20b&t="_s;
        QTest::newRow("extra arguments ignored")
            << u"x://q={argument}"_s << QStringList { u"a"_s, u"b"_s } << u"<none>"_s
            << u"x://q=a"_s;
        QTest::newRow("argument never forms a placeholder")
            << u"x://q={argument}{argument}"_s << QStringList { u"{argument}"_s, u"z"_s }
            << u"<none>"_s << u"x://q=%7Bargument%7Dz"_s;
        QTest::newRow("kept characters")
            << u"x://q={argument}"_s << QStringList { u"-._~!$'()*,;:@+=?#/"_s } << u"<none>"_s
            << u"x://q=-._~!$'()*,;:@%2B%3D%3F%23%2F"_s;
        QTest::newRow("clipboard encoded") << u"x://q={clipboard}&r={clipboard}"_s << QStringList()
                                           << u"é/?"_s << u"x://q=%C3%A9%2F%3F&r=%C3%A9%2F%3F"_s;
        QTest::newRow("no clipboard")
            << u"x://q={clipboard}"_s << QStringList() << u"<none>"_s << u"x://q="_s;
        QTest::newRow("date") << u"x://d={date}&D={Date}"_s << QStringList() << u"<none>"_s
                              << u"x://d=2031-03-07&D={Date}"_s;
    }
    void filled()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, arguments);
        QFETCH(QString, clipboard);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2031, 3, 7), QTime(12, 0), QTimeZone::systemTimeZone());
        const std::optional<QString> text
            = clipboard == u"<none>" ? std::nullopt : std::optional<QString>(clipboard);
        QCOMPARE(link(url).filled(arguments, text, now), expected);
    }

    void problem_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message"); // empty: acceptable
        const QString noScheme = u"L'adresse doit commencer par https:// (ou nom-de-app://)."_s;
        QTest::newRow("blank") << u"   "_s << u"Indique une adresse."_s;
        QTest::newRow("tabs") << u"\t \t"_s << u"Indique une adresse."_s;
        QTest::newRow("no scheme") << u"notes"_s << noScheme;
        QTest::newRow("file") << u"FILE:///tmp/x"_s
                              << u"Les liens « file: » ne sont pas autorisés."_s;
        QTest::newRow("javascript")
            << u"javascript:alert(1)"_s << u"Les liens « javascript: » ne sont pas autorisés."_s;
        QTest::newRow("data") << u"data:text/html,x"_s
                              << u"Les liens « data: » ne sont pas autorisés."_s;
        QTest::newRow("about") << u"about:blank"_s
                               << u"Les liens « about: » ne sont pas autorisés."_s;
        QTest::newRow("own scheme")
            << u"tavio://open"_s << u"Les liens « tavio: » ne sont pas autorisés."_s;
        QTest::newRow("https without host")
            << u"https://"_s << u"Il manque le nom du site après https://."_s;
        QTest::newRow("HTTP without host")
            << u"HTTP:///path"_s << u"Il manque le nom du site après http://."_s;
        QTest::newRow("app scheme") << u"garno://open"_s << QString();
        QTest::newRow("https with host") << u"  https://orbeline.vun.fr/x?q=1 "_s << QString();
        QTest::newRow("host from argument") << u"https://{argument}/"_s << QString();
        QTest::newRow("mailto") << u"mailto:nilo@example.org"_s << QString();
    }
    void problem()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        QCOMPARE(QuickLink::problem(address).value_or(QString()), message);
    }

    void targetNeverOpensForbiddenSchemes()
    {
        const QDateTime now = QDateTime::currentDateTime();
        // The scheme may come from an argument; the filled address is what is checked.
        QVERIFY(!link(u"{argument}:///etc/passwd"_s).target({ u"file"_s }, {}, now, {}));
        QVERIFY(!link(u"javascript:alert(1)"_s).target({}, {}, now, {}));
        QVERIFY(!link(u"pas une adresse"_s).target({}, {}, now, {}));
        const auto target
            = link(u"https://example.org/?q={argument}"_s).target({ u"a b"_s }, {}, now, {});
        QVERIFY(target);
        QCOMPARE(target->url.toString(QUrl::FullyEncoded), u"https://example.org/?q=a%20b"_s);
        QVERIFY(!target->application);
    }

    void targetLooksItsApplicationUp_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QStringList>("installed"); // the names the lookup knows
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("application"); // empty: none
        QTest::newRow("desktop id") << u"notes"_s << QStringList { u"notes"_s }
                                    << QStringList { u"notes"_s } << u"/a/notes.desktop"_s;
        QTest::newRow("lower case first") << u"Notes"_s << QStringList { u"notes"_s }
                                          << QStringList { u"notes"_s } << u"/a/notes.desktop"_s;
        QTest::newRow("then as written")
            << u"Org.Example.Notes"_s << QStringList { u"Org.Example.Notes"_s }
            << QStringList { u"org.example.notes"_s, u"Org.Example.Notes"_s }
            << u"/a/Org.Example.Notes.desktop"_s;
        QTest::newRow("without .app") << u"Notes.app"_s << QStringList { u"notes"_s }
                                      << QStringList { u"notes"_s } << u"/a/notes.desktop"_s;
        QTest::newRow("without .desktop") << u"notes.desktop"_s << QStringList { u"notes"_s }
                                          << QStringList { u"notes"_s } << u"/a/notes.desktop"_s;
        QTest::newRow("not installed") << u"Absente"_s << QStringList { u"notes"_s }
                                       << QStringList { u"absente"_s, u"Absente"_s } << QString();
    }
    void targetLooksItsApplicationUp()
    {
        QFETCH(QString, app);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, asked);
        QFETCH(QString, application);
        QStringList questions;
        const auto lookup = [&](const QString& name) -> std::optional<QString> {
            questions.append(name);
            if (!installed.contains(name))
                return std::nullopt;
            return u"/a/"_s + name + u".desktop"_s;
        };
        const QuickLink withApp { u"N"_s, u"notes://x"_s, app };
        const auto target = withApp.target({}, {}, QDateTime::currentDateTime(), lookup);
        QVERIFY(target);
        QCOMPARE(target->url, QUrl(u"notes://x"_s));
        QCOMPARE(target->application.value_or(QString()), application);
        QCOMPARE(questions, asked);

        // A link without an application asks for none.
        questions.clear();
        QVERIFY(link(u"notes://x"_s).target({}, {}, QDateTime::currentDateTime(), lookup));
        QVERIFY(questions.isEmpty());
    }

    void raycastExport()
    {
        const QList<QuickLink> links = parseQuickLinks(fixture(u"raycast-quicklinks.json"_s));
        const QList<QuickLink> expected {
            { u"Recherche Odrin"_s, u"odrin://search?q={argument name=\"Mot\"}"_s, u"Odrin"_s },
            { u"Tickets"_s, u"https://orbeline.vun.fr/tickets/{argument}"_s, std::nullopt },
            { u"Doublon en majuscules"_s, u"HTTPS://ORBELINE.VUN.FR/TICKETS/{ARGUMENT}"_s,
                std::nullopt },
            { u"Traduction"_s, u"https://translate.example.org/?text={clipboard}&date={date}"_s,
                QString() },
        };
        QCOMPARE(links, expected);
        QCOMPARE(links[0].argumentNames(), QStringList { u"Mot"_s });
    }

    void storeFormReads()
    {
        const QByteArray data
            = "[{\"name\":\"A\",\"url\":\"https://a/\",\"app\":\"Notes\"},\n"
              "            "
              "{\"name\":\"B\",\"url\":\"x://b\",\"app\":3},{\"name\":\"C\",\"link\":\"x://"
              "c\",\"url\":\"x://ignored\"},\n"
              "            {\"name\":1,\"url\":\"x://d\"}]";
        const QList<QuickLink> expected { { u"A"_s, u"https://a/"_s, u"Notes"_s },
            { u"B"_s, u"x://b"_s, std::nullopt }, { u"C"_s, u"x://c"_s, std::nullopt } };
        QCOMPARE(parseQuickLinks(data), expected);
    }

    void malformedExportsThrow_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("object") << QByteArray("{\"name\":\"A\",\"link\":\"x://a\"}");
        QTest::newRow("not json") << QByteArray("{");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("element not an object")
            << QByteArray("[{\"name\":\"A\",\"link\":\"x://a\"}, 3]");
    }
    void malformedExportsThrow()
    {
        QFETCH(QByteArray, data);
        try {
            parseQuickLinks(data);
            QFAIL("no failure");
        } catch (const LinkFailure& failure) {
            QVERIFY(!failure.description().isEmpty());
        }
    }

    void keyedJson()
    {
        const QuickLink full { u"A/é"_s, u"https://a/b?\"q\""_s, u"Notes"_s };
        QCOMPARE(JsonWriter::write(full.toJson()),
            QByteArray("{\"name\":\"A/é\",\"url\":\"https://a/b?\\\"q\\\"\",\"app\":\"Notes\"}"));
        QCOMPARE(QuickLink::fromJson(full.toJson().toQt()), std::optional(full));
        const QuickLink bare { u"A"_s, u"x://a"_s, std::nullopt };
        QCOMPARE(
            JsonWriter::write(bare.toJson()), QByteArray("{\"name\":\"A\",\"url\":\"x://a\"}"));
        QCOMPARE(QuickLink::fromJson(bare.toJson().toQt()), std::optional(bare));
        QVERIFY(!QuickLink::fromJson(QJsonObject { { u"name"_s, u"A"_s } }));
    }
};

TAVIO_TEST(QuickLinkTest)
#include "QuickLinkTest.moc"
