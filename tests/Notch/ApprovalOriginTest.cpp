// Where an approval request says it came from.
#include "Tavio/Notch/ApprovalOrigin.h"
#include "Notifications/NotificationTargets.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class ApprovalOriginTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void origin_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("origin");
        const QStringList approval { u"ev:zulk-approval.requested"_s, u"approval:ap_42"_s };
        QTest::newRow("pushed approval") << u"ntfy:17"_s << approval << u"https://push.vun.fr/"_s
                                         << u"push.vun.fr · demande ap_42"_s;
        QTest::newRow("no push server configured")
            << u"ntfy:17"_s << approval << QString() << u"demande ap_42"_s;
        QTest::newRow("a server that does not parse")
            << u"ntfy:17"_s << approval << u"push vun"_s << u"demande ap_42"_s;
        QTest::newRow("not pushed")
            << u"gchat:3"_s << approval << u"https://push.vun.fr"_s << u"demande ap_42"_s;
        QTest::newRow("an id that is not a plain name")
            << u"ntfy:17"_s << QStringList { u"ev:zulk-approval.requested"_s, u"approval:../x"_s }
            << u"https://push.vun.fr"_s << QString();
        QTest::newRow("open action only")
            << u"ntfy:18"_s << QStringList { u"ev:zulk-task.failed"_s, u"run:r1"_s }
            << u"https://push.vun.fr"_s << QString();
        QTest::newRow("no actions")
            << u"ntfy:19"_s << QStringList() << u"https://push.vun.fr"_s << QString();
    }
    void origin()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, tags);
        QFETCH(QString, server);
        QFETCH(QString, origin);
        TavioNotification n { id, u"zulk"_s, u"Quennel"_s, u"Valider ?"_s, u"Projet"_s,
            Level::interrupt, std::nullopt, QDateTime::fromSecsSinceEpoch(0, Qt::UTC) };
        n.tags = tags;
        SourcesConfig sources;
        if (!server.isEmpty())
            sources.ntfy = NtfyConfig { server, { u"tavio"_s } };
        QCOMPARE(approvalOrigin(n, sources), origin);
    }

    // The tags from another topic give no buttons, but the line still says where they came from.
    void originWithoutButtons()
    {
        TavioNotification n { u"ntfy:20"_s, u"Alertes"_s, u"Quennel"_s, u"Valider ?"_s, u"Projet"_s,
            Level::interrupt, std::nullopt, QDateTime::fromSecsSinceEpoch(0, Qt::UTC) };
        n.tags = QStringList { u"ev:zulk-approval.requested"_s, u"approval:ap_42"_s };
        SourcesConfig sources;
        sources.ntfy = NtfyConfig { u"https://push.vun.fr"_s, { u"alertes"_s } };
        QVERIFY(actions(n).isEmpty());
        QCOMPARE(approvalOrigin(n, sources), u"push.vun.fr · demande ap_42"_s);
    }
};

TAVIO_TEST(ApprovalOriginTest)
#include "ApprovalOriginTest.moc"
