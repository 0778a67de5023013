#include "Notifications/InboxGroup.h"

#include "support/TestMain.h"

#include <QTest>

Q_DECLARE_METATYPE(InboxGroup)

namespace {

TavioNotification from(const QString& source, const QString& id)
{
    return TavioNotification {
        .id = id,
        .source = source,
        .title = QStringLiteral("t"),
        .body = QString(),
        .level = Level::glance,
        .date = QDateTime::currentDateTimeUtc(),
    };
}

} // namespace

class InboxGroupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titles_data()
    {
        QTest::addColumn<InboxGroup>("group");
        QTest::addColumn<QString>("title");
        QTest::newRow("zulk") << InboxGroup::zulk << "Ruddo";
        QTest::newRow("orbeline") << InboxGroup::orbeline << "Orbeline";
        QTest::newRow("vigilo") << InboxGroup::vigilo << "Vigilo";
        QTest::newRow("servers") << InboxGroup::servers << "Serveurs";
        QTest::newRow("chat") << InboxGroup::chat << "Google Chat";
        QTest::newRow("odrin") << InboxGroup::odrin << "Odrin";
        QTest::newRow("other") << InboxGroup::other << "Autres";
    }

    void titles()
    {
        QFETCH(InboxGroup, group);
        QFETCH(QString, title);
        QCOMPARE(toString(group), title);
        QVERIFY(fromString<InboxGroup>(title) == group);
        QVERIFY(inboxGroupFromKey(title) == group);
    }

    void orderAndExactTitles()
    {
        QStringList titles;
        for (InboxGroup group : allInboxGroups())
            titles << toString(group);
        QCOMPARE(titles.join(u','),
            QStringLiteral("Ruddo,Orbeline,Vigilo,Serveurs,Google Chat,Odrin,Autres"));
        for (const char* text : { "ruddo", "RUDDO", "zulk", "autres", "Autres ", "Servers", "" })
            QVERIFY2(!fromString<InboxGroup>(QLatin1String(text)), text);
    }

    void groupOfNotification_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("RUDDO") << "RUDDO"
                               << "tavio:1"
                               << "Ruddo";
        QTest::newRow("Zulk") << "Zulk"
                              << "tavio:1"
                              << "Ruddo";
        QTest::newRow("Hub") << "Hub"
                             << "tavio:1"
                             << "Orbeline";
        QTest::newRow("orbeline") << "ORBELINE"
                                  << "tavio:1"
                                  << "Orbeline";
        QTest::newRow("vigilo") << "Vigilo"
                                << "ntfy:1"
                                << "Vigilo";
        QTest::newRow("google chat") << "Google Chat"
                                     << "gchat:spaces/a"
                                     << "Google Chat";
        QTest::newRow("googlechat") << "GoogleChat"
                                    << "gchat:spaces/a"
                                    << "Autres";
        QTest::newRow("odrin") << "Odrin"
                               << "odrin-rappel:1"
                               << "Odrin";
        QTest::newRow("Mail") << "Mail"
                              << "tavio:1"
                              << "Serveurs";
        QTest::newRow("monitor") << "monitor"
                                 << "tavio:1"
                                 << "Serveurs";
        QTest::newRow("Serveurs") << "Serveurs"
                                  << "tavio:1"
                                  << "Serveurs";
        QTest::newRow("courrix-paris") << "courrix-paris"
                                       << "tavio:1"
                                       << "Serveurs";
        QTest::newRow("Courrix") << "Courrix"
                                 << "tavio:1"
                                 << "Serveurs";
        QTest::newRow("ops-eu") << "ops-eu"
                                << "tavio:1"
                                << "Serveurs";
        QTest::newRow("ops") << "ops"
                             << "tavio:1"
                             << "Serveurs";
        QTest::newRow("opsx") << "opsx"
                              << "tavio:1"
                              << "Autres";
        QTest::newRow("opsx from ntfy") << "opsx"
                                        << "ntfy:77"
                                        << "Orbeline";
        QTest::newRow("unknown from ntfy") << "factures"
                                           << "ntfy:77"
                                           << "Orbeline";
        QTest::newRow("unknown from tavio") << "factures"
                                            << "tavio:77"
                                            << "Autres";
        QTest::newRow("source not trimmed") << " ruddo"
                                            << "tavio:1"
                                            << "Autres";
        QTest::newRow("id prefix case") << "factures"
                                        << "NTFY:77"
                                        << "Autres";
        QTest::newRow("empty source") << ""
                                      << "ntfy:1"
                                      << "Orbeline";
    }

    void groupOfNotification()
    {
        QFETCH(QString, source);
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QCOMPARE(toString(inboxGroupOf(from(source, id))), expected);
    }

    void groupOfKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // empty: no group
        QTest::newRow("Ruddo") << "Ruddo"
                               << "Ruddo";
        QTest::newRow("ruddo") << "ruddo"
                               << "Ruddo";
        QTest::newRow("zulk") << "zulk"
                              << "Ruddo";
        QTest::newRow("ZULK") << "ZULK"
                              << "Ruddo";
        QTest::newRow("zulk with accent") << QStringLiteral("Zülk") << "Ruddo";
        QTest::newRow("Autres") << "Autres"
                                << "Autres";
        QTest::newRow("AUTRES") << "AUTRES"
                                << "Autres";
        QTest::newRow("serveurs") << "serveurs"
                                  << "Serveurs";
        QTest::newRow("accented title") << QStringLiteral("Vigiló") << "Vigilo";
        QTest::newRow("google chat") << "google CHAT"
                                     << "Google Chat";
        QTest::newRow("English servers") << "servers"
                                         << "";
        QTest::newRow("letter missing") << "Rudo"
                                        << "";
        QTest::newRow("trailing space") << "Ruddo "
                                        << "";
        QTest::newRow("hub is no title") << "hub"
                                         << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void groupOfKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const auto group = inboxGroupFromKey(key);
        QCOMPARE(group ? toString(*group) : QString(), expected);
    }

    void serverTopics()
    {
        QCOMPARE(::serverTopics(),
            (QSet<QString> { QStringLiteral("ops"), QStringLiteral("servers"),
                QStringLiteral("serveurs"), QStringLiteral("monitor"), QStringLiteral("observe"),
                QStringLiteral("mail") }));
    }
};

TAVIO_TEST(InboxGroupTest)
#include "InboxGroupTest.moc"
