#include "Notifications/NotificationTargets.h"
#include "Base/BuildSettings.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

const QDateTime now = TestClock::defaultStart();

TavioNotification note(const QStringList& tags, const QString& ref = {}, const QString& url = {},
    const QString& source = u"ntfy"_s)
{
    TavioNotification n { .id = u"ntfy:1"_s,
        .source = source,
        .title = u"Titre"_s,
        .body = QString(),
        .level = Level::glance,
        .date = now };
    if (!tags.isEmpty())
        n.tags = tags;
    if (!ref.isEmpty())
        n.ref = VunRef::parse(ref);
    if (!url.isEmpty())
        n.url = QUrl(url);
    return n;
}

QStringList describe(const QList<NotificationTarget>& list)
{
    QStringList out;
    for (const auto& target : list) {
        switch (target.kind) {
        case NotificationTarget::Kind::ref:
            out.append(u"ref "_s + target.url.toString());
            break;
        case NotificationTarget::Kind::web:
            out.append(u"web "_s + target.url.toString());
            break;
        case NotificationTarget::Kind::app:
            out.append(u"app "_s + target.name);
            break;
        }
    }
    return out;
}

QStringList describe(const QList<NotificationAction>& list)
{
    QStringList out;
    for (const auto& action : list)
        out.append(action.title() + u'|' + action.payload);
    return out;
}

TavioNotification call(const QString& id, const QString& title, qint64 ageSeconds = 0)
{
    TavioNotification n = note({ u"ev:call.missed"_s }, u"vun:call/"_s + id);
    n.title = title;
    n.date = now.addSecs(-ageSeconds);
    return n;
}

} // namespace

Q_DECLARE_METATYPE(TavioNotification)

class NotificationTargetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void targetsOf_data()
    {
        QTest::addColumn<TavioNotification>("notification");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("failed run with a run reference")
            << note({ u"ev:zulk-task.failed"_s, u"run:r_12-a"_s }, u"vun:run/r_12-a"_s, {},
                   u"Ruddo"_s)
            << QStringList { u"ref quennel://open?ref=vun:run/r_12-a"_s,
                   u"ref quennel://open?ref=vun:run/r_12-a"_s, u"app Quennel"_s };
        QTest::newRow("run id with a dot makes no run link")
            << note({ u"ev:ruddo-job.failed"_s, u"run:r.12"_s }) << QStringList {};
        QTest::newRow("run id too long")
            << note({ u"ev:zulk-job.failed"_s, u"run:"_s + QString(65, u'a') }) << QStringList {};
        QTest::newRow("run link only for failures")
            << note({ u"ev:zulk-task.completed"_s, u"run:r1"_s }) << QStringList {};
        QTest::newRow("app tag names this application") << note({ u"app:tavio"_s },
            u"vun:note/n1"_s) << QStringList { u"ref odrin://open?ref=vun:note/n1"_s };
        QTest::newRow("app tag names another family app")
            << note({ u"app:garno"_s }, u"vun:note/n1"_s)
            << QStringList { u"ref garno://open?ref=vun:note/n1"_s,
                   u"ref odrin://open?ref=vun:note/n1"_s };
        QTest::newRow("app tag with a capital is no app") << note({ u"app:Odrin"_s },
            u"vun:note/n1"_s) << QStringList { u"ref odrin://open?ref=vun:note/n1"_s };
        QTest::newRow("HTTPS url") << note({}, {}, u"HTTPS://example.com/a"_s)
                                   << QStringList { u"web https://example.com/a"_s };
        QTest::newRow("http url") << note({}, {}, u"http://example.com/a"_s) << QStringList {};
        QTest::newRow("message url of an important mail") << note({ u"ev:mail.important"_s }, {},
            u"message:%3Cid%40x%3E"_s) << QStringList { u"web message:%3Cid%40x%3E"_s };
        QTest::newRow("message url otherwise")
            << note({}, {}, u"message:%3Cid%40x%3E"_s) << QStringList {};
        QTest::newRow("web opener")
            << note({}, {}, u"https://example.com/a"_s, u"orbeline"_s)
            << QStringList { u"web https://example.com/a"_s,
                   u"web "_s + QString::fromUtf8(BuildSettings::hubDefaultURL) };
    }

    void targetsOf()
    {
        QFETCH(TavioNotification, notification);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(targets(SourcesConfig {}, notification)), expected);
    }

    void refAppOf()
    {
        QCOMPARE(refApp(note({ u"app:tavio"_s })), std::nullopt);
        QVERIFY(refApp(note({ u"app:tavio"_s }, u"vun:note/n1"_s)) == VunApp::tavio);
        QVERIFY(refApp(note({ u"app:Odrin"_s }, u"vun:quote/q1"_s)) == home(VunRef::Kind::quote));
        QVERIFY(refApp(note({}, u"vun:note/n1"_s)) == VunApp::odrin);
    }

    void actionsOf_data()
    {
        QTest::addColumn<TavioNotification>("notification");
        QTest::addColumn<QStringList>("expected");

        // The runner's topic "zulk" arrives as the source "Ruddo".
        const QString runner = u"Ruddo"_s;
        const QStringList tagged { u"ev:zulk-approval.requested"_s, u"approval:ap_1-x"_s };
        QTest::newRow("approval") << note(tagged, {}, {}, runner)
                                  << QStringList { u"Approuver|ap_1-x"_s, u"Refuser|ap_1-x"_s };
        QTest::newRow("approval, source zulk") << note(tagged, {}, {},
            u"zulk"_s) << QStringList { u"Approuver|ap_1-x"_s, u"Refuser|ap_1-x"_s };
        // Anyone may publish the tags on another topic: a plain message, no buttons.
        QTest::newRow("approval from another topic")
            << note(tagged, {}, {}, u"Alertes"_s) << QStringList {};
        QTest::newRow("approval from Google Chat")
            << note(tagged, {}, {}, u"Google Chat"_s) << QStringList {};
        QTest::newRow("approval from the hub")
            << note(tagged, {}, {}, u"Orbeline"_s) << QStringList {};
        QTest::newRow("approval, empty id")
            << note({ u"ev:zulk-approval.requested"_s, u"approval:"_s }, {}, {}, runner)
            << QStringList {};
        QTest::newRow("approval, 65 characters") << note(
            { u"ev:zulk-approval.requested"_s, u"approval:"_s + QString(65, u'a') }, {}, {}, runner)
                                                 << QStringList {};
        QTest::newRow("approval, 64 characters")
            << note({ u"ev:zulk-approval.requested"_s, u"approval:"_s + QString(64, u'a') }, {}, {},
                   runner)
            << QStringList { u"Approuver|"_s + QString(64, u'a'),
                   u"Refuser|"_s + QString(64, u'a') };
        QTest::newRow("approval, dot")
            << note({ u"ev:zulk-approval.requested"_s, u"approval:a.b"_s }, {}, {}, runner)
            << QStringList {};
        QTest::newRow("approval, non-ASCII letter")
            << note({ u"ev:zulk-approval.requested"_s, u"approval:é"_s }, {}, {}, runner)
            << QStringList {};
        QTest::newRow("blocked, no reference")
            << note({ u"ev:zulk-project.blocked"_s })
            << QStringList { u"Ouvrir dans Quennel|Ouvrir dans Quennel"_s };
        QTest::newRow("stalled, this app") << note({ u"ev:zulk-project.stalled"_s, u"app:tavio"_s },
            u"vun:note/n"_s) << QStringList { u"Ouvrir dans Tavio|Ouvrir dans Tavio"_s };
        QTest::newRow("failed job")
            << note({ u"ev:ruddo-job.failed"_s }) << QStringList { u"Voir le run|Voir le run"_s };
        QTest::newRow("missed call") << note({ u"ev:call.missed"_s }, u"vun:call/c1"_s)
                                     << QStringList { u"Rappeler|Rappeler"_s };
        QTest::newRow("missed call, no call reference")
            << note({ u"ev:call.missed"_s }, u"vun:note/c1"_s) << QStringList {};
        QTest::newRow("other event") << note({ u"ev:ticket.created"_s }) << QStringList {};
        QTest::newRow("no event") << note({}) << QStringList {};
    }

    void actionsOf()
    {
        QFETCH(TavioNotification, notification);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(actions(notification)), expected);
    }

    void missedCallsToday()
    {
        const Calendar calendar;
        QCOMPARE(missedCalls({ call(u"x"_s, u"Hier"_s, 86400) }, now, calendar), std::nullopt);

        const QList<TavioNotification> list { call(u"a"_s, u"  Léa  "_s), call(u"b"_s, u"Marc"_s),
            call(u"a"_s, u"Léa encore"_s), call(u"c"_s, u"Agence immobilière du centre-ville"_s),
            call(u"d"_s, u"\t"_s), call(u"e"_s, u"Paul"_s), call(u"f"_s, u"Hier"_s, 11 * 3600) };
        const auto answer = missedCalls(list, now, calendar);
        QVERIFY(answer);
        QCOMPARE(answer->text,
            u"5 appels manqués aujourd\u2019hui :   Léa  , Marc, Agence immobilière du centre-ville, \t, Paul"_s);
        QCOMPARE(answer->buttons.size(), 4);
        QCOMPARE(answer->buttons.at(0).title, u"Rappeler Léa"_s);
        QCOMPARE(answer->buttons.at(0).ref, VunRef::parse(u"vun:call/a"_s));
        QVERIFY(answer->buttons.at(0).app == VunApp::nyra);
        QCOMPARE(answer->buttons.at(2).title, u"Rappeler Agence immobilière du ce"_s);
        QCOMPARE(answer->buttons.at(3).title, u"Ouvrir Nyra"_s);
        QVERIFY(!answer->buttons.at(3).ref && !answer->buttons.at(3).link);

        const auto one = missedCalls({ call(u"d"_s, u"\t"_s) }, now, calendar);
        QCOMPARE(one->text, u"1 appel manqué aujourd\u2019hui : \t"_s);
        QCOMPARE(one->buttons.size(), 1);
        QCOMPARE(one->buttons.first().title, u"Rappeler"_s);
    }
};

TAVIO_TEST(NotificationTargetsTest)
#include "NotificationTargetsTest.moc"
