#include "Notifications/InboxRow.h"
#include "Notifications/GlanceFolder.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime t0 = TestClock::defaultStart();

// source "hub" is the work hub's group, "zulk" the agent runner's, "Google Chat" the chat.
TavioNotification note(const QString& id, const QString& source, qint64 at,
    std::optional<QString> event = std::nullopt, Level level = Level::glance)
{
    TavioNotification n { .id = id,
        .source = source,
        .title = u"T-"_s + id,
        .body = QString(),
        .level = level,
        .date = t0.addSecs(at) };
    if (event)
        n.tags = QStringList { u"ev:"_s + *event };
    return n;
}

// "a,b|c": rows separated by "|", ids by ",".
QString shape(const QList<InboxRow>& rows)
{
    QStringList parts;
    for (const InboxRow& row : rows) {
        QStringList ids;
        for (const auto& item : row.items)
            ids.append(item.id);
        parts.append(ids.join(u','));
    }
    return parts.join(u'|');
}

} // namespace

Q_DECLARE_METATYPE(QList<TavioNotification>)

class InboxRowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void label_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("count");
        QTest::addColumn<InboxGroup>("group");
        QTest::addColumn<QString>("expected");

        QTest::newRow("known event, plural")
            << u"zulk-task.completed"_s << 3 << InboxGroup::zulk << u"3 tâches terminées"_s;
        QTest::newRow("known event, 1")
            << u"call.missed"_s << 1 << InboxGroup::other << u"1 appel manqué"_s;
        QTest::newRow("known event, 0")
            << u"call.missed"_s << 0 << InboxGroup::other << u"0 appel manqué"_s;
        QTest::newRow("unknown event")
            << u"x.y"_s << 2 << InboxGroup::servers << u"2 messages Serveurs"_s;
        QTest::newRow("no event") << QString() << 4 << InboxGroup::orbeline
                                  << u"4 messages Orbeline"_s;
        QTest::newRow("no event, 1")
            << QString() << 1 << InboxGroup::orbeline << u"1 message Orbeline"_s;
        QTest::newRow("ruddo spelling is not a key")
            << u"ruddo-task.completed"_s << 2 << InboxGroup::zulk << u"2 messages Ruddo"_s;
    }

    void label()
    {
        QFETCH(QString, event);
        QFETCH(int, count);
        QFETCH(InboxGroup, group);
        QFETCH(QString, expected);
        QCOMPARE(Burst::label(event.isEmpty() ? std::nullopt : std::optional(event), count, group),
            expected);
        QCOMPARE(Burst::phrases().size(), 12);
    }

    void rows_data()
    {
        QTest::addColumn<QList<TavioNotification>>("list");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("firstLabel");

        const QString done = u"zulk-task.completed"_s;
        QTest::newRow("empty") << QList<TavioNotification> {} << QString() << QString();
        QTest::newRow("three tasks within 100 s")
            << QList<TavioNotification> { note(u"c"_s, u"zulk"_s, 100, done),
                   note(u"b"_s, u"zulk"_s, 50, done), note(u"a"_s, u"zulk"_s, 0, done) }
            << u"c,b,a"_s << u"3 tâches terminées"_s;
        QTest::newRow("ruddo prefix reads the same")
            << QList<TavioNotification> { note(u"b"_s, u"zulk"_s, 50, done),
                   note(u"a"_s, u"Ruddo"_s, 0, u"ruddo-task.completed"_s) }
            << u"b,a"_s << u"2 tâches terminées"_s;
        QTest::newRow("an interrupt stands alone") << QList<TavioNotification> {
            note(u"d"_s, u"zulk"_s, 100, done), note(u"i"_s, u"zulk"_s, 80, done, Level::interrupt),
            note(u"b"_s, u"zulk"_s, 50, done), note(u"a"_s, u"zulk"_s, 0, done)
        } << u"d|i|b,a"_s << QString();
        QTest::newRow("121 s apart")
            << QList<TavioNotification> { note(u"b"_s, u"hub"_s, 121), note(u"a"_s, u"hub"_s, 0) }
            << u"b|a"_s << QString();
        QTest::newRow("120 s apart joins")
            << QList<TavioNotification> { note(u"b"_s, u"hub"_s, 120), note(u"a"_s, u"hub"_s, 0) }
            << u"b,a"_s << u"2 messages Orbeline"_s;
        QTest::newRow("event and none") << QList<TavioNotification> {
            note(u"b"_s, u"hub"_s, 10, u"ticket.created"_s), note(u"a"_s, u"hub"_s, 0)
        } << u"b|a"_s << QString();
        QTest::newRow("other group between")
            << QList<TavioNotification> { note(u"c"_s, u"hub"_s, 20),
                   note(u"x"_s, u"Google Chat"_s, 10), note(u"a"_s, u"hub"_s, 0) }
            << u"c|x|a"_s << QString();
        QTest::newRow("later dates join too")
            << QList<TavioNotification> { note(u"a"_s, u"hub"_s, 0), note(u"b"_s, u"hub"_s, 500) }
            << u"a,b"_s << u"2 messages Orbeline"_s;
    }

    void rows()
    {
        QFETCH(QList<TavioNotification>, list);
        QFETCH(QString, expected);
        QFETCH(QString, firstLabel);
        const auto rows = InboxRow::rows(list);
        QCOMPARE(shape(rows), expected);
        if (!rows.isEmpty()) {
            QCOMPARE(rows.first().id(), rows.first().items.first().id);
            QCOMPARE(rows.first().label().value_or(QString()), firstLabel);
        }
    }

    void foldTimeline()
    {
        GlanceFolder folder;
        auto first = folder.fold(note(u"1"_s, u"hub"_s, 0), t0);
        QCOMPARE(first.glance.id, u"1"_s);
        QCOMPARE(first.members, QStringList { u"1"_s });

        auto second = folder.fold(note(u"2"_s, u"hub"_s, 50), t0.addSecs(50));
        QCOMPARE(second.glance.id, u"fold:Orbeline"_s);
        QCOMPARE(second.members, (QStringList { u"1"_s, u"2"_s }));
        QCOMPARE(second.glance.title, u"2 messages Orbeline"_s);

        // A chat glance in between neither breaks the burst nor joins it.
        auto chat = folder.fold(note(u"c"_s, u"Google Chat"_s, 60), t0.addSecs(60));
        QCOMPARE(chat.members, QStringList { u"c"_s });

        auto third = folder.fold(note(u"3"_s, u"hub"_s, 100), t0.addSecs(100));
        QCOMPARE(third.glance.id, u"fold:Orbeline"_s);
        QCOMPARE(third.members, (QStringList { u"1"_s, u"2"_s, u"3"_s }));
        QCOMPARE(third.glance.body, u"Dernier : T-3"_s);
        QCOMPARE(third.glance.source, u"hub"_s);
        QVERIFY(third.glance.level == Level::glance);
        QCOMPARE(third.glance.date, t0.addSecs(100));
        QVERIFY(!third.glance.sender && !third.glance.url && !third.glance.tags
            && !third.glance.revision);

        auto fourth = folder.fold(note(u"4"_s, u"hub"_s, 200), t0.addSecs(200));
        QCOMPARE(fourth.members, (QStringList { u"3"_s, u"4"_s }));
        // Exactly 120 s old stays; the chat entry at 60 s fell out.
        auto fifth = folder.fold(note(u"5"_s, u"hub"_s, 220), t0.addSecs(220));
        QCOMPARE(fifth.members, (QStringList { u"3"_s, u"4"_s, u"5"_s }));
        QCOMPARE(folder.recent.size(), 3);
    }

    void foldEdges()
    {
        GlanceFolder folder;
        folder.fold(note(u"1"_s, u"zulk"_s, 0, u"zulk-task.completed"_s), t0);
        const auto before = folder.recent;
        for (Level level : { Level::dot, Level::interrupt, Level::muted }) {
            auto same = folder.fold(note(u"x"_s, u"zulk"_s, 0, {}, level), t0.addSecs(1));
            QCOMPARE(same.glance.id, u"x"_s);
            QCOMPARE(same.members, QStringList { u"x"_s });
        }
        QVERIFY(folder.recent == before);

        // The same id twice counts once.
        auto again
            = folder.fold(note(u"1"_s, u"zulk"_s, 0, u"zulk-task.completed"_s), t0.addSecs(5));
        QCOMPARE(again.members, QStringList { u"1"_s });

        auto two = folder.fold(note(u"2"_s, u"zulk"_s, 0, u"zulk-task.completed"_s), t0.addSecs(6));
        QCOMPARE(two.glance.title, u"2 tâches terminées"_s);
        auto mixed = folder.fold(note(u"3"_s, u"zulk"_s, 0, u"zulk-job.failed"_s), t0.addSecs(7));
        QCOMPARE(mixed.glance.title, u"3 messages Ruddo"_s);

        folder.reset(InboxGroup::zulk);
        QVERIFY(folder.recent.isEmpty());
        auto alone = folder.fold(note(u"4"_s, u"zulk"_s, 0), t0.addSecs(8));
        QCOMPARE(alone.glance.id, u"4"_s);

        GlanceFolder plain;
        plain.fold(note(u"a"_s, u"hub"_s, 0), t0);
        QCOMPARE(plain.fold(note(u"b"_s, u"hub"_s, 0), t0).glance.title, u"2 messages Orbeline"_s);
    }
};

TAVIO_TEST(InboxRowTest)
#include "InboxRowTest.moc"
