#include "Tavio/Tools/PersonSetup.h"
#include "Base/Defaults.h"
#include "Base/InternalNotifications.h"
#include "Hub/HubClient.h"
#include "Notifications/SourcesConfig.h"
#include "Tavio/Tools/Machine.h"
#include "support/FakeWorkspace.h"
#include "support/HttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestHub.h"
#include "support/TestMain.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList given(const Defaults& defaults)
{
    QStringList list;
    for (const QVariant& item : defaults.list(u"setup.givenLinks"_s).value_or(QVariantList {}))
        list.append(item.toString());
    return list;
}

TavioSetup withLinks(const QList<QuickLink>& links)
{
    return TavioSetup { .links = links };
}

const QuickLink linkA { u"A"_s, u"https://a.fr/"_s, std::nullopt };
const QuickLink linkB { u"B"_s, u"https://b.fr/"_s, std::nullopt };

} // namespace

class PersonSetupTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempEnv> m_env;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<LinkStore> m_links;
    InternalNotifications m_notifications;

    Defaults& defaults() { return *m_defaults; }
    const LinkStore& links() { return *m_links; }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TempEnv>();
        m_defaults = std::make_unique<Defaults>(m_env->path(u"defaults.json"_s));
        m_links = std::make_unique<LinkStore>(m_env->path(u"data/links.json"_s));
    }

    void cleanup()
    {
        m_links.reset();
        m_defaults.reset();
        m_env.reset();
    }

    void seedsStarterLinksOnce()
    {
        FakeWorkspace workspace;
        PersonSetup::seedLinksIfNew(workspace, defaults(), links());
        const QList<QuickLink> written = links().loadStrict();
        QCOMPARE(written, starterLinks(std::nullopt));
        QStringList urls;
        for (const QuickLink& link : written)
            urls.append(link.url.toLower());
        QCOMPARE(given(defaults()), urls);

        // An existing file, even one the user emptied, is left alone.
        links().save({});
        defaults().set(u"setup.givenLinks"_s, QStringList { u"x"_s });
        PersonSetup::seedLinksIfNew(workspace, defaults(), links());
        QVERIFY(links().loadStrict().isEmpty());
        QCOMPARE(given(defaults()), QStringList { u"x"_s });
    }

    void seedsTheElvaneSandboxWhenInstalled()
    {
        FakeWorkspace workspace;
        workspace.install(u"fr.vun.elvane"_s, u"/usr/share/applications/fr.vun.elvane.desktop"_s);
        PersonSetup::seedLinksIfNew(workspace, defaults(), links());
        const QList<QuickLink> written = links().loadStrict();
        QCOMPARE(written.size(), 7);
        QCOMPARE(written.last().url,
            QUrl::fromLocalFile(m_env->home() + u"/Documents/Elvane/Bac à sable/"_s)
                .toString(QUrl::FullyEncoded));
        QCOMPARE(given(defaults()).size(), 7);
    }

    void givenLinksNeverReturn()
    {
        defaults().set(u"setup.givenLinks"_s, QStringList { u"https://a.fr/"_s });
        links().save({ { u"Mine"_s, u"HTTPS://B.FR/"_s, std::nullopt } });
        const TavioSetup setup = withLinks({ { u"A again"_s, u"https://A.fr/"_s, std::nullopt },
            linkB, { u"C"_s, u"https://c.fr/"_s, std::nullopt } });
        PersonSetup::apply(setup, defaults(), links(), m_notifications);
        // B was already in the file: recorded as given, not added twice.
        QCOMPARE(links().loadStrict(),
            (QList<QuickLink> { { u"Mine"_s, u"HTTPS://B.FR/"_s, std::nullopt },
                { u"C"_s, u"https://c.fr/"_s, std::nullopt } }));
        QCOMPARE(given(defaults()),
            (QStringList { u"https://a.fr/"_s, u"https://b.fr/"_s, u"https://c.fr/"_s }));
        QCOMPARE(TavioSetup::load(TavioSetup::url()), setup);

        // The user deletes C; the same setup again adds nothing.
        links().save({});
        PersonSetup::apply(setup, defaults(), links(), m_notifications);
        QVERIFY(links().loadStrict().isEmpty());
    }

    void unreadableLinksKeepTheGivenList()
    {
        QVERIFY(m_env->writeFile(links().path(), "{ not json"));
        PersonSetup::apply(withLinks({ linkA }), defaults(), links(), m_notifications);
        QVERIFY(given(defaults()).isEmpty());
        QCOMPARE(m_env->readFile(links().path()), QByteArray("{ not json"));

        QVERIFY(QFile::remove(links().path()));
        PersonSetup::apply(withLinks({ linkA }), defaults(), links(), m_notifications);
        QCOMPARE(links().loadStrict(), QList<QuickLink> { linkA });
        QCOMPARE(given(defaults()), QStringList { u"https://a.fr/"_s });
    }

    void unwritableSetupCopyStillApplies()
    {
        QVERIFY(QDir().mkpath(TavioSetup::url()));
        PersonSetup::apply(withLinks({ linkA }), defaults(), links(), m_notifications);
        QCOMPARE(links().loadStrict(), QList<QuickLink> { linkA });
    }

    void openers()
    {
        SourcesConfig config = SourcesConfig::load(SourcesConfig::url());
        config.apps = QMap<QString, QString> { { u"b"_s, u"Mine"_s } };
        SourcesConfig::save(config, SourcesConfig::url());
        QSignalSpy changed(&m_notifications, &InternalNotifications::tavioSourcesChanged);

        const TavioSetup known { .apps = QMap<QString, QString> { { u"b"_s, u"Theirs"_s } } };
        PersonSetup::apply(known, defaults(), links(), m_notifications);
        QCOMPARE(changed.count(), 0);

        const TavioSetup fresh { .apps
            = QMap<QString, QString> { { u"a"_s, u"Firefox"_s }, { u"b"_s, u"Theirs"_s } } };
        PersonSetup::apply(fresh, defaults(), links(), m_notifications);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(SourcesConfig::load(SourcesConfig::url()).apps,
            (QMap<QString, QString> { { u"a"_s, u"Firefox"_s }, { u"b"_s, u"Mine"_s } }));
        QCOMPARE(SourcesConfig::load(SourcesConfig::url()).rules, config.rules);

        PersonSetup::apply(fresh, defaults(), links(), m_notifications);
        QCOMPARE(changed.count(), 1);
    }

    void refusedSourcesSaveIsSilent()
    {
        QVERIFY(m_env->writeFile(SourcesConfig::url(), "{ broken"));
        QSignalSpy changed(&m_notifications, &InternalNotifications::tavioSourcesChanged);
        PersonSetup::apply(
            TavioSetup { .apps = QMap<QString, QString> { { u"a"_s, u"Firefox"_s } } }, defaults(),
            links(), m_notifications);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_env->readFile(SourcesConfig::url()), QByteArray("{ broken"));
    }

    void refresh_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("applied");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
    }

    void refresh()
    {
        QFETCH(int, status);
        QFETCH(bool, applied);
        HttpServer server;
        MemorySecretStore secrets;
        TestClock clock;
        TestHub hub(secrets);
        HubClient client(secrets, clock, hub.locator());
        hub.point(server.baseUrl(), u"tok"_s);
        server.enqueue("GET", u"/api/index.php/v1/connect/tavio/setup"_s,
            HttpServer::Reply::json(status,
                QByteArray(
                    R"({"data": {"attributes": {"links": [{"name": "A", "url": "https://a.fr/"}],)"
                    R"( "report_to": "x@y.fr"}}})")));
        const TavioSetup previous { .reportTo = u"old@y.fr"_s };
        previous.save(TavioSetup::url());

        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            co_await PersonSetup::refresh(client, defaults(), links(), m_notifications);
            done = true;
        };
        QCoro::Task<> task = run();
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));

        QCOMPARE(server.requestCount(), 1);
        if (applied) {
            QCOMPARE(TavioSetup::load(TavioSetup::url()).reportTo, u"x@y.fr"_s);
            QCOMPARE(links().loadStrict(), QList<QuickLink> { linkA });
        } else {
            QCOMPARE(TavioSetup::load(TavioSetup::url()), previous);
            QVERIFY(!QFile::exists(links().path()));
            QVERIFY(given(defaults()).isEmpty());
        }
    }

    void machineFacts()
    {
        QCOMPARE(Machine::home(), m_env->home());
        QVERIFY(!Machine::hasAgents());
        QVERIFY(QDir().mkpath(m_env->home() + u"/.codex"_s));
        QVERIFY(Machine::hasAgents());

        defaults().set(u"scripts.folders"_s, QStringList {});
        QVERIFY(!Machine::hasScripts(defaults()));
        defaults().set(u"scripts.folders"_s, QStringList { u"~/nope"_s, u"~/Scripts"_s });
        QVERIFY(!Machine::hasScripts(defaults()));
        QVERIFY(QDir().mkpath(m_env->home() + u"/Scripts"_s));
        QVERIFY(Machine::hasScripts(defaults()));

        FakeWorkspace workspace;
        QVERIFY(!Machine::installed(u"fr.vun.nyra"_s, workspace));
        workspace.install(u"fr.vun.nyra"_s, u"/x/fr.vun.nyra.desktop"_s);
        QVERIFY(Machine::installed(u"fr.vun.nyra"_s, workspace));
    }
};

TAVIO_TEST(PersonSetupTest)
#include "PersonSetupTest.moc"
