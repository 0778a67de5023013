#include "Notifications/Inbox.h"
#include "Base/Failure.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QDateTime start = TestClock::defaultStart();

TavioNotification note(const QString& id, std::optional<QString> revision = std::nullopt,
    Level level = Level::glance, const QString& title = u"Titre"_s, qint64 ageSeconds = 0)
{
    return { .id = id,
        .source = u"hub"_s,
        .title = title,
        .body = u"Corps"_s,
        .level = level,
        .date = start.addSecs(-ageSeconds),
        .revision = revision };
}

QStringList ids(const QList<TavioNotification>& list)
{
    QStringList out;
    for (const auto& item : list)
        out.append(item.id);
    return out;
}

QByteArray fixture(const QString& name)
{
    return TestFiles::contents(QStringLiteral(NOTIFICATIONS_FIXTURES "/") + name);
}

} // namespace

class InboxTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each step is "id" or "id@revision"; filed lists which steps were filed.
    void revisions_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<bool>>("filed");
        QTest::addColumn<QStringList>("order");

        QTest::newRow("same message twice")
            << QStringList { u"a"_s, u"b"_s, u"a"_s } << QList<bool> { true, true, false }
            << QStringList { u"b"_s, u"a"_s };
        QTest::newRow("same revision twice")
            << QStringList { u"a@1"_s, u"a@1"_s } << QList<bool> { true, false }
            << QStringList { u"a"_s };
        QTest::newRow("new revision moves to the front")
            << QStringList { u"a@1"_s, u"b"_s, u"a@2"_s } << QList<bool> { true, true, true }
            << QStringList { u"a"_s, u"b"_s };
        QTest::newRow("revision over none")
            << QStringList { u"a"_s, u"b"_s, u"a@1"_s } << QList<bool> { true, true, true }
            << QStringList { u"a"_s, u"b"_s };
        QTest::newRow("no revision over one is ignored") << QStringList { u"a@1"_s,
            u"a"_s } << QList<bool> { true, false } << QStringList { u"a"_s };
        QTest::newRow("back to an older revision")
            << QStringList { u"a@1"_s, u"a@2"_s, u"a@1"_s } << QList<bool> { true, true, true }
            << QStringList { u"a"_s };
    }

    void revisions()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<bool>, filed);
        QFETCH(QStringList, order);
        Inbox inbox;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QStringList parts = steps.at(i).split(u'@');
            const auto revision = parts.size() > 1 ? std::optional(parts.at(1)) : std::nullopt;
            const auto before = inbox.items;
            const auto result = inbox.add(note(parts.at(0), revision), {}, false, 12);
            QCOMPARE(result.has_value(), filed.at(i));
            if (!result)
                QVERIFY(inbox.items == before);
            else
                QCOMPARE(inbox.items.first().revision, revision);
        }
        QCOMPARE(ids(inbox.items), order);
    }

    void newRevisionIsUnreadAndRelevelled()
    {
        Inbox inbox;
        inbox.add(note(u"a"_s, u"1"_s, Level::dot, u"build"_s), {}, false, 12);
        inbox.markRead(u"a"_s);
        const QList<NotificationRule> rules { { .match = u"échec"_s, .level = Level::interrupt } };
        const auto filed
            = inbox.add(note(u"a"_s, u"2"_s, Level::dot, u"Échec du build"_s), rules, false, 12);
        QVERIFY(filed && filed->level == Level::interrupt);
        QVERIFY(inbox.items.first().level == Level::interrupt);
        QVERIFY(inbox.unread.contains(u"a"_s));
    }

    void mutedIsFiledRead()
    {
        TestClock clock;
        Inbox inbox;
        const QList<NotificationRule> rules { { .match = u"titre"_s, .level = Level::muted } };
        const auto filed = inbox.add(note(u"m"_s), rules, false, 12);
        QVERIFY(filed && filed->level == Level::muted);
        QCOMPARE(inbox.items.size(), 1);
        QVERIFY(inbox.unread.isEmpty());
        QCOMPARE(inbox.unreadCount(clock), 0);
    }

    void capDropsTheOldestAndRemembersIt()
    {
        TempEnv env;
        Inbox inbox;
        for (int i = 0; i < Inbox::limit; ++i)
            inbox.add(note(u"n%1"_s.arg(i)), {}, false, 12);
        QCOMPARE(inbox.items.size(), 500);
        QVERIFY(inbox.unread.contains(u"n0"_s));

        inbox.add(note(u"n500"_s), {}, false, 12);
        QCOMPARE(inbox.items.size(), 500);
        QCOMPARE(inbox.items.last().id, u"n1"_s);
        QVERIFY(!inbox.unread.contains(u"n0"_s));
        QCOMPARE(inbox.unread.size(), 500);

        QVERIFY(!inbox.add(note(u"n0"_s), {}, false, 12)); // dropped in this run
        QVERIFY(inbox.add(note(u"n0"_s, u"2"_s), {}, false, 12)); // a new revision still files

        inbox.save(Inbox::url());
        Inbox reloaded = Inbox::load(Inbox::url());
        QVERIFY(reloaded.items == inbox.items);
        QCOMPARE(reloaded.unread, inbox.unread);
        QVERIFY(reloaded.add(note(u"n1"_s), {}, false, 12)); // n1 was dropped by the last add
    }

    // A file written by hand or by another program may hold more than the cap: the newest 500
    // are kept, and only their unread ids.
    void decodeAppliesTheCap()
    {
        Inbox big;
        for (int i = 0; i < Inbox::limit + 100; ++i) {
            big.items.append(note(u"n%1"_s.arg(i)));
            big.unread.insert(u"n%1"_s.arg(i));
        }
        const std::optional<Inbox> decoded = Inbox::decode(big.encoded());
        QVERIFY(decoded);
        QCOMPARE(decoded->items.size(), Inbox::limit);
        QCOMPARE(decoded->items.first().id, u"n0"_s);
        QCOMPARE(decoded->items.last().id, u"n499"_s);
        QCOMPARE(decoded->unread.size(), Inbox::limit);
        QVERIFY(!decoded->unread.contains(u"n500"_s));

        // A damaged item past the cap still refuses the file.
        big.items.last().title = u"dernier"_s;
        QByteArray damaged = big.encoded();
        QVERIFY(damaged.contains("\"title\":\"dernier\""));
        damaged.replace("\"title\":\"dernier\"", "\"title\":5");
        QVERIFY(!Inbox::decode(damaged));
    }

    // A long body is cut when filed, after the rules have read all of it.
    void longBodyCutAtFiling()
    {
        TavioNotification pushed = note(u"long"_s);
        pushed.body = QString(Inbox::maxBody * 50, u'x') + u" échec"_s;
        pushed.url = QUrl(u"https://push.example/long"_s);
        const QList<NotificationRule> rules { { .match = u"échec"_s, .level = Level::interrupt } };
        Inbox inbox;
        const std::optional<TavioNotification> filed = inbox.add(pushed, rules, false, 12);
        QVERIFY(filed);
        QVERIFY(filed->level == Level::interrupt);
        QCOMPARE(filed->body, QString(Inbox::maxBody - 1, u'x') + u'…');
        QCOMPARE(inbox.items.first().body, filed->body);
        // The whole text stays where the click goes.
        QCOMPARE(filed->url, pushed.url);

        // At the limit, in characters rather than UTF-16 units, a body is left whole.
        TavioNotification exact = note(u"exact"_s);
        exact.body = QString(Inbox::maxBody - 1, u'a') + u"👍"_s;
        QCOMPARE(inbox.add(exact, {}, false, 12)->body, exact.body);
    }

    void loadDropsUnknownUnreadIds()
    {
        TempEnv env;
        const QString path = env.path(u"inbox.json"_s);
        Inbox inbox;
        inbox.add(note(u"a"_s), {}, false, 12);
        inbox.unread.insert(u"ghost"_s);
        inbox.save(path);
        QCOMPARE(Inbox::load(path).unread, QSet<QString> { u"a"_s });
    }

    void sevenDayWindow()
    {
        TestClock clock;
        Inbox inbox;
        inbox.add(note(u"old"_s, {}, Level::glance, u"Ancien"_s, 8 * 86400), {}, false, 12);
        inbox.add(note(u"edge"_s, {}, Level::glance, u"Limite"_s, Inbox::days), {}, false, 12);
        inbox.add(note(u"new"_s, {}, Level::glance, u"Récent"_s, 60), {}, false, 12);

        QCOMPARE(ids(inbox.unreadItems(clock)), (QStringList { u"new"_s, u"edge"_s }));
        QCOMPARE(inbox.unreadCount(clock), 2);
        QCOMPARE(inbox.unreadCount(InboxGroup::orbeline, clock), 2);
        QCOMPARE(inbox.unreadCount(InboxGroup::chat, clock), 0);
        QCOMPARE(ids(inbox.list(std::nullopt, true, {}, start.addDays(-30))),
            (QStringList { u"new"_s, u"edge"_s, u"old"_s }));
        QCOMPARE(
            ids(inbox.list(std::nullopt, true, {}, start.addDays(-1))), QStringList { u"new"_s });
        clock.advanceSeconds(1);
        QCOMPARE(inbox.unreadCount(clock), 1);
    }

    void listFilters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<std::optional<InboxGroup>>("group");
        QTest::addColumn<bool>("unreadOnly");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty search") << QString() << std::optional<InboxGroup>() << false
                                      << QStringList { u"chat"_s, u"hub2"_s, u"hub1"_s };
        QTest::newRow("two words any order, accents, capitals")
            << u"  ÉCHEC   facture "_s << std::optional<InboxGroup>() << false
            << QStringList { u"hub1"_s };
        QTest::newRow("one word missing")
            << u"facture livraison"_s << std::optional<InboxGroup>() << false << QStringList {};
        QTest::newRow("sender is searched")
            << u"lea"_s << std::optional<InboxGroup>() << false << QStringList { u"chat"_s };
        QTest::newRow("group") << QString() << std::optional(InboxGroup::orbeline) << false
                               << QStringList { u"hub2"_s, u"hub1"_s };
        QTest::newRow("unread only") << QString() << std::optional<InboxGroup>() << true
                                     << QStringList { u"chat"_s, u"hub1"_s };
    }

    void listFilters()
    {
        QFETCH(QString, search);
        QFETCH(std::optional<InboxGroup>, group);
        QFETCH(bool, unreadOnly);
        QFETCH(QStringList, expected);
        Inbox inbox;
        inbox.add(note(u"hub1"_s, {}, Level::glance, u"Facture en échec"_s), {}, false, 12);
        inbox.add(note(u"hub2"_s, {}, Level::glance, u"Facture payée"_s), {}, false, 12);
        TavioNotification chat = note(u"chat"_s);
        chat.source = u"Google Chat"_s;
        chat.sender = u"Léa"_s;
        inbox.add(chat, {}, false, 12);
        inbox.markRead(u"hub2"_s);
        QCOMPARE(ids(inbox.list(group, unreadOnly, search, start.addDays(-1))), expected);
    }

    void markRead()
    {
        Inbox inbox;
        for (const QString& id : { u"a"_s, u"b"_s, u"c"_s })
            inbox.add(note(id), {}, false, 12);
        TavioNotification chat = note(u"chat"_s);
        chat.source = u"Google Chat"_s;
        inbox.add(chat, {}, false, 12);
        inbox.markRead(QStringList { u"a"_s, u"zz"_s });
        QCOMPARE(inbox.unread, (QSet<QString> { u"b"_s, u"c"_s, u"chat"_s }));
        inbox.markAllRead(InboxGroup::orbeline);
        QCOMPARE(inbox.unread, QSet<QString> { u"chat"_s });
        inbox.markAllRead();
        QVERIFY(inbox.unread.isEmpty());
    }

    void fileFormat()
    {
        TempEnv env;
        Inbox inbox;
        TavioNotification n = note(u"ntfy:7"_s);
        n.date = QDateTime(QDate(2025, 6, 2), QTime(9, 5, 7, 640), QTimeZone::utc());
        inbox.add(n, {}, false, 12);
        inbox.save(Inbox::url());
        const QByteArray text = TestFiles::contents(Inbox::url());
        QVERIFY2(text.startsWith("{\"items\":[{\"id\":\"ntfy:7\""), text.constData());
        QVERIFY(text.contains("\"date\":\"2025-06-02T09:05:07Z\""));
        QVERIFY(text.endsWith("\"unread\":[\"ntfy:7\"]}"));
        QCOMPARE(TestFiles::mode(Inbox::url()), 0600);
        QCOMPARE(TestFiles::mode(env.support() + u"/Tavio"_s), 0700);
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        QTest::newRow("level 9") << fixture(u"inbox-level9.json"_s) << u"level"_s;
        QByteArray fraction = fixture(u"inbox-level9.json"_s);
        fraction.replace("\"level\":9", "\"level\":2").replace("09:00:00Z", "09:00:00.5Z");
        QTest::newRow("fractional seconds") << fraction << u"date"_s;
        QTest::newRow("no unread key") << QByteArray("{\"items\":[]}") << u"unread"_s;
        QTest::newRow("not json") << QByteArray("{\"items\":") << u"JSON"_s;
    }

    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        TempEnv env;
        const QString path = env.path(u"box/inbox.json"_s);
        QVERIFY(env.writeFile(path, bytes));
        QString why;
        QVERIFY(!Inbox::decode(bytes, &why));
        QVERIFY2(why.contains(reason, Qt::CaseInsensitive), qPrintable(why));

        Inbox inbox = Inbox::load(path);
        QVERIFY(inbox.items.isEmpty());
        QCOMPARE(TestFiles::contents(path), bytes); // loading touches nothing

        inbox.add(note(u"new"_s), {}, false, 12);
        const Inbox copy = inbox;
        inbox.save(path);
        const QStringList aside
            = QDir(env.path(u"box"_s)).entryList({ u"inbox.json.illisible-*"_s });
        QCOMPARE(aside.size(), 1);
        QCOMPARE(TestFiles::contents(env.path(u"box/"_s) + aside.first()), bytes);
        QCOMPARE(ids(Inbox::load(path).items), QStringList { u"new"_s });

        inbox.save(path); // only the first save moves a file aside
        copy.save(path); // a copy made before it does not move the good file aside
        QCOMPARE(QDir(env.path(u"box"_s)).entryList({ u"inbox.json.illisible-*"_s }).size(), 1);
    }
};

TAVIO_TEST(InboxTest)
#include "InboxTest.moc"
