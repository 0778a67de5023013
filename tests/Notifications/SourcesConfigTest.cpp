#include "Notifications/SourcesConfig.h"
#include "Base/BuildSettings.h"
#include "Base/Defaults.h"
#include "Base/Failure.h"
#include "Sources/Ntfy.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray fixture(const QString& name)
{
    return TestFiles::contents(QStringLiteral(NOTIFICATIONS_FIXTURES "/") + name);
}

const QString pushHost = QString::fromLatin1(BuildSettings::pushHost);
const QString retiredHost = QString::fromLatin1(BuildSettings::ntfyRetiredServicesHost);

} // namespace

class SourcesConfigTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingFileWritesTheDefault()
    {
        TempEnv env;
        const QString path = SourcesConfig::url();
        QCOMPARE(path, env.support() + u"/Tavio/sources.json"_s);

        const SourcesConfig first = SourcesConfig::load(path);
        QVERIFY(first == SourcesConfig::defaultConfig());
        QCOMPARE(first.rules->size(), 1);
        QCOMPARE(first.rules->first().match, u"urgent"_s);
        QVERIFY(first.rules->first().level == Level::interrupt);

        const QJsonObject stored = QJsonDocument::fromJson(TestFiles::contents(path)).object();
        QCOMPARE(stored.keys(), QStringList { u"rules"_s });
        QCOMPARE(TestFiles::mode(path), 0600);
        QCOMPARE(TestFiles::mode(env.support() + u"/Tavio"_s), 0700);
        QVERIFY(SourcesConfig::load(path) == first);
    }

    void roundTripAndFormat()
    {
        TempEnv env;
        const QString path = env.path(u"s/sources.json"_s);
        SourcesConfig config {
            .hub = u"https://hub.example/a/b"_s,
            .ntfy = NtfyConfig { u"https://ntfy.example"_s, { u"ops"_s, u"zulk"_s } },
            .googleChat = GoogleChatConfig { .clientID = u"id"_s,
                .clientSecret = u"secret"_s,
                .spaces = QStringList { u"spaces/A"_s },
                .pollSeconds = 45 },
            .rules = QList<NotificationRule> { { .match = u"urgent"_s, .level = Level::interrupt },
                { .match = QString(),
                    .level = Level::dot,
                    .source = u"Vigilo"_s,
                    .quietStart = 22,
                    .quietEnd = 7 },
                { .match = u"info"_s } },
        };
        config.apps = QMap<QString, QString> { { u"nyra"_s, u"Nyra"_s } };
        SourcesConfig::save(config, path);
        QVERIFY(SourcesConfig::load(path) == config);

        const QByteArray text = TestFiles::contents(path);
        QVERIFY2(text.contains("\"hub\" : \"https://hub.example/a/b\""), text.constData());
        QVERIFY(text.indexOf("\"apps\"") < text.indexOf("\"googleChat\""));
        QVERIFY(text.indexOf("\"clientID\"") < text.indexOf("\"clientSecret\""));
        QVERIFY(!text.contains("null"));
        QCOMPARE(TestFiles::mode(path), 0600);
    }

    void strictReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");

        QTest::newRow("level 5") << fixture(u"sources-level5.json"_s) << false;
        QTest::newRow("level -1") << QByteArray("{\"rules\":[{\"match\":\"a\",\"level\":-1}]}")
                                  << false;
        QTest::newRow("level as text")
            << QByteArray("{\"rules\":[{\"match\":\"a\",\"level\":\"3\"}]}") << false;
        QTest::newRow("level fraction")
            << QByteArray("{\"rules\":[{\"match\":\"a\",\"level\":2.5}]}") << false;
        QTest::newRow("rule without match") << QByteArray("{\"rules\":[{\"level\":1}]}") << false;
        QTest::newRow("ntfy without topics")
            << QByteArray("{\"ntfy\":{\"server\":\"https://x\"}}") << false;
        QTest::newRow("topic not text")
            << QByteArray("{\"ntfy\":{\"server\":\"s\",\"topics\":[1]}}") << false;
        QTest::newRow("chat without clientID")
            << QByteArray("{\"googleChat\":{\"spaces\":[]}}") << false;
        QTest::newRow("poll as text")
            << QByteArray("{\"googleChat\":{\"clientID\":\"a\",\"pollSeconds\":\"9\"}}") << false;
        QTest::newRow("hub as number") << QByteArray("{\"hub\":3}") << false;
        QTest::newRow("app as number") << QByteArray("{\"apps\":{\"x\":1}}") << false;
        QTest::newRow("array root") << QByteArray("[]") << false;
        QTest::newRow("not json") << QByteArray("{") << false;
        QTest::newRow("nulls are absent") << QByteArray(
            "{\"hub\":null,\"ntfy\":null,\"rules\":[{\"match\":\"a\",\"level\":null}]}")
                                          << true;
        QTest::newRow("unknown keys ignored")
            << QByteArray("{\"x\":1,\"rules\":[{\"match\":\"a\",\"y\":2}]}") << true;
        QTest::newRow("empty object") << QByteArray("{}") << true;
    }

    void strictReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        TempEnv env;
        const QString path = env.path(u"sources.json"_s);
        TestFiles::put(path, json);

        const SourcesConfig loaded = SourcesConfig::load(path);
        QCOMPARE(SourcesConfig::decode(json).has_value(), readable);
        if (!readable) {
            QVERIFY(loaded == SourcesConfig {});
            QCOMPARE(TestFiles::contents(path), json);
        }
    }

    void saveRefusesAnUnreadableFile()
    {
        TempEnv env;
        const QString path = env.path(u"sources.json"_s);
        const QByteArray broken = fixture(u"sources-level5.json"_s);
        TestFiles::put(path, broken);
        try {
            SourcesConfig::save(SourcesConfig::defaultConfig(), path);
            QFAIL("the save went through");
        } catch (const Failure& failure) {
            QVERIFY2(failure.description().startsWith(
                         u"sources.json est illisible : rien n'a été modifié"_s),
                qPrintable(failure.description()));
            QVERIFY2(failure.description().contains(u"rules[0].level"_s),
                qPrintable(failure.description()));
        }
        QCOMPARE(TestFiles::contents(path), broken);
        QCOMPARE(QDir(env.root()).entryList(QDir::Files | QDir::Hidden),
            (QStringList { u"sources.json"_s, u"sources.json.lock"_s }));
    }

    void saveKeepsUnknownKeys()
    {
        TempEnv env;
        const QString path = env.path(u"sources.json"_s);
        TestFiles::put(path,
            "{\"hub\":\"https://"
            "old\",\"futur\":{\"a\":[1,2]},\"ntfy\":{\"server\":\"s\",\"topics\":[],\"since\":"
            "\"1h\"},"
            "\"googleChat\":{\"clientID\":\"c\",\"scope\":\"x\"}}");
        SourcesConfig config = SourcesConfig::load(path);
        config.hub = u"https://new"_s;
        config.googleChat.reset();
        SourcesConfig::save(config, path);

        const QJsonObject stored = QJsonDocument::fromJson(TestFiles::contents(path)).object();
        QCOMPARE(stored.value(u"hub"_s).toString(), u"https://new"_s);
        QCOMPARE(stored.value(u"futur"_s).toObject().value(u"a"_s).toArray().size(), 2);
        QCOMPARE(stored.value(u"ntfy"_s).toObject().value(u"since"_s).toString(), u"1h"_s);
        QVERIFY(!stored.contains(u"googleChat"_s)); // a field set absent is not brought back
        QVERIFY(SourcesConfig::load(path) == config);
    }

    void opener_data()
    {
        QTest::addColumn<QString>("apps"); // JSON object, empty for none
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected"); // "web:<url>", "app:<name>" or "" for none

        const QString hub = QString::fromUtf8(BuildSettings::hubDefaultURL);
        const QString mail = QString::fromUtf8(BuildSettings::mailOpsURL);
        QTest::newRow("Ruddo reads as zulk") << QString() << u"Ruddo"_s << u"app:Quennel"_s;
        QTest::newRow("built-in hub") << QString() << u"Orbeline"_s << u"web:"_s + hub;
        QTest::newRow("built-in mail") << QString() << u"courrix-events"_s << u"web:"_s + mail;
        QTest::newRow("unknown source") << QString() << u"ops"_s << QString();
        QTest::newRow("entry overrides built-in")
            << u"{\"zulk\":\"Terminal\"}"_s << u"zulk"_s << u"app:Terminal"_s;
        QTest::newRow("entry with capital key never used")
            << u"{\"Ops\":\"Terminal\"}"_s << u"ops"_s << QString();
        QTest::newRow("https entry") << u"{\"ops\":\"HTTPS://status.example/x\"}"_s << u"OPS"_s
                                     << u"web:https://status.example/x"_s;
        QTest::newRow("http entry refused")
            << u"{\"ops\":\"http://status.example\"}"_s << u"ops"_s << QString();
        QTest::newRow("other scheme refused")
            << u"{\"ops\":\"file:///etc\"}"_s << u"ops"_s << QString();
        QTest::newRow("unparsable https")
            << u"{\"ops\":\"https://exa mple\"}"_s << u"ops"_s << QString();
        QTest::newRow("empty apps uses built-in") << u"{}"_s << u"zulk"_s << u"app:Quennel"_s;
    }

    void opener()
    {
        QFETCH(QString, apps);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        SourcesConfig config;
        if (!apps.isEmpty())
            config = *SourcesConfig::decode(u"{\"apps\":%1}"_s.arg(apps).toUtf8());
        const auto found = config.opener(source);
        QString got;
        if (found)
            got = found->kind == SourcesConfig::Opener::Kind::web
                ? u"web:"_s + found->url.toString()
                : u"app:"_s + found->name;
        QCOMPARE(got, expected);
        QCOMPARE(config.app(source).has_value(), expected.startsWith(u"app:"));
    }

    void migrationRenamesTheServer()
    {
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        const QString path = env.path(u"sources.json"_s);
        const QString old = u"https://%1"_s.arg(retiredHost);
        SourcesConfig config;
        config.ntfy = NtfyConfig { old, { u"ops"_s } };
        SourcesConfig::save(config, path);
        QVariantMap cursor { { u"time"_s, 42LL }, { u"id"_s, u"m1"_s } };
        defaults.set(u"ntfy.cursor."_s + old, cursor);

        SourcesConfig::migrateRenamedNtfy(path, defaults);

        QCOMPARE(SourcesConfig::load(path).ntfy->server, u"https://%1"_s.arg(pushHost));
        QCOMPARE(defaults.dictionary(u"ntfy.cursor.https://%1"_s.arg(pushHost)), cursor);
        QCOMPARE(defaults.boolean(u"noms.ntfy.renamed"_s), true);

        // Once done it never runs again.
        config.ntfy->server = old;
        SourcesConfig::save(config, path);
        SourcesConfig::migrateRenamedNtfy(path, defaults);
        QCOMPARE(SourcesConfig::load(path).ntfy->server, old);
    }

    void migrationCases_data()
    {
        QTest::addColumn<QByteArray>("contents"); // empty: no file
        QTest::addColumn<bool>("done");

        QTest::newRow("other host: nothing saved, done")
            << QByteArray("{\"ntfy\":{\"server\":\"https://ntfy.sh\",\"topics\":[]}}") << true;
        QTest::newRow("no file: default written, done") << QByteArray() << true;
        QTest::newRow("unreadable file: not done") << fixture(u"sources-level5.json"_s) << false;
    }

    void migrationCases()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, done);
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        const QString path = env.path(u"sources.json"_s);
        if (!contents.isEmpty())
            TestFiles::put(path, contents);

        SourcesConfig::migrateRenamedNtfy(path, defaults);

        QCOMPARE(defaults.boolean(u"noms.ntfy.renamed"_s).value_or(false), done);
        if (!contents.isEmpty())
            QCOMPARE(TestFiles::contents(path), contents);
        else
            QVERIFY(SourcesConfig::load(path) == SourcesConfig::defaultConfig());
    }

    void migrationSaveFailureLeavesTheFlag()
    {
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        // A name that reads fine but leaves no room for the atomic write's temporary name,
        // which fails even for root.
        const QString path = env.path(QString(250, u's'));
        TestFiles::put(path,
            u"{\"ntfy\":{\"server\":\"https://%1\",\"topics\":[]}}"_s.arg(retiredHost).toUtf8());
        const QByteArray before = TestFiles::contents(path);

        SourcesConfig::migrateRenamedNtfy(path, defaults);

        QVERIFY(!defaults.contains(u"noms.ntfy.renamed"_s));
        QCOMPARE(TestFiles::contents(path), before);
    }
};

TAVIO_TEST(SourcesConfigTest)
#include "SourcesConfigTest.moc"
