#include "Tavio/Summaries/MoneyModel.h"

#include "../Assistant/AssistantRig.h"
#include "Family/MoneyAnswers.h"

#include "Hub/HubPaths.h"
#include "support/HttpServer.h"
#include "support/TaskOutcome.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

namespace {

const QString documentsPath = u"/"_s + HubPaths::api(HubPaths::documents());
const QString figuresPath = u"/"_s + HubPaths::api(HubPaths::work(u"figures"_s));

QByteArray familyFixture(const char* name)
{
    return TestFiles::contents(QStringLiteral(FAMILY_FIXTURES "/") + QLatin1String(name));
}

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 6, day), QTime(hour, minute), QTimeZone::utc());
}

// The money model over an assistant of doubles and a hub on 127.0.0.1, in UTC. The fixtures'
// documents hold four quotes waiting a week on 15 June 2024 at noon, and three late invoices.
struct MoneyRig {
    AssistantRig base;
    HttpServer hubServer;
    std::unique_ptr<MoneyModel> model;

    explicit MoneyRig(const QDateTime& now, bool connected = true)
    {
        base.clock.set(now);
        base.defaults.set(MoneyAlerts::onKey, true);
        if (connected)
            base.hubAt.point(hubServer.baseUrl(), u"tok"_s);
        hubServer.always("GET", documentsPath, Reply::json(200, familyFixture("documents.json")));
        hubServer.always("GET", figuresPath, Reply::json(200, familyFixture("figures.json")));
        base.make();
        model = std::make_unique<MoneyModel>(base.clock, base.defaults, base.hub);
    }

    std::optional<double> last() const { return base.defaults.number(MoneyAlerts::lastKey); }
    bool settled()
    {
        return QTest::qWaitFor([this] { return !model->loading(); }, 5000);
    }
    void show(bool glance) { QVERIFY(Tasks::run(model->show(*base.assistant, glance)).value); }
    std::optional<QString> glanceBody() const
    {
        const std::optional<TavioNotification>& glance = base.assistant->notices().glance();
        if (!glance)
            return std::nullopt;
        return glance->body;
    }
};

} // namespace

class MoneyModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gatesTheMorningRun_data()
    {
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("second");
        QTest::addColumn<bool>("firstRuns");
        QTest::addColumn<bool>("secondRuns");
        QTest::newRow("05:59, then 06:00") << at(15, 5, 59) << at(15, 6) << false << true;
        QTest::newRow("11:59, then 12:00") << at(15, 11, 59) << at(16, 12) << true << false;
        QTest::newRow("same day twice") << at(15, 7) << at(15, 10) << true << false;
        QTest::newRow("next morning") << at(15, 7) << at(16, 7) << true << true;
    }

    void gatesTheMorningRun()
    {
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, second);
        QFETCH(bool, firstRuns);
        QFETCH(bool, secondRuns);
        MoneyRig rig(first);
        rig.model->check(*rig.base.assistant);
        QCOMPARE(rig.last().has_value(), firstRuns);
        QVERIFY(rig.settled());
        QCOMPARE(rig.hubServer.requestCount() > 0, firstRuns);
        rig.hubServer.clearRequests();

        rig.base.clock.set(second);
        rig.model->check(*rig.base.assistant);
        QCOMPARE(rig.last() == double(second.toSecsSinceEpoch()), secondRuns);
        QVERIFY(rig.settled());
        QCOMPARE(rig.hubServer.requestCount() > 0, secondRuns);
    }

    void focusOrNoHubLeavesTheDayUnmarked()
    {
        {
            MoneyRig rig(at(15, 8));
            rig.base.assistant->availability().startConcentration(30);
            rig.model->check(*rig.base.assistant);
            QVERIFY(!rig.last());
            rig.base.assistant->availability().stopConcentration();
            rig.model->check(*rig.base.assistant);
            QCOMPARE(rig.last(), double(at(15, 8).toSecsSinceEpoch()));
            QVERIFY(rig.settled());
        }
        {
            MoneyRig rig(at(15, 8), false);
            rig.model->check(*rig.base.assistant);
            QVERIFY(!rig.last());
            QCOMPARE(rig.hubServer.requestCount(), 0);
        }
    }

    void announcesWhatItFound()
    {
        MoneyRig rig(at(15, 12));
        rig.show(true);
        QVERIFY(rig.model->alerts());
        QCOMPARE(rig.model->alerts()->quotes.size(), 4);
        QCOMPARE(rig.model->alerts()->invoices.size(), 3);
        QVERIFY(rig.model->notes().isEmpty());
        QCOMPARE(rig.glanceBody(), u"4 devis sans réponse · 3 factures en retard"_s);
        // The invoices' contacts came from the cached documents read.
        QCOMPARE(rig.model->alerts()->invoices[1].relance->to, u"compta@lune.fr"_s);
    }

    void notesPerFailedRead_data()
    {
        QTest::addColumn<Reply>("documents");
        QTest::addColumn<Reply>("figures");
        QTest::addColumn<QStringList>("notes");
        const Reply ok = Reply::json(200, QByteArray(R"({"data":[]})"));
        const QString noInvoices = u"Orbeline ne répond pas : pas de factures."_s;
        QTest::newRow("documents 401, figures 401")
            << Reply::fixed(401) << Reply::fixed(401)
            << QStringList { u"Reconnecte-toi à Orbeline : ton accès a expiré."_s, noInvoices };
        QTest::newRow("documents 403, figures 404")
            << Reply::fixed(403) << Reply::fixed(404) << QStringList();
        QTest::newRow("documents 404, figures 403")
            << Reply::fixed(404) << Reply::fixed(403)
            << QStringList {
                   u"Les factures en retard sont réservées aux associés dans Orbeline."_s
               };
        QTest::newRow("documents dropped, figures 500")
            << Reply::drop() << Reply::fixed(500)
            << QStringList { u"Orbeline ne répond pas : pas de devis."_s, noInvoices };
    }

    void notesPerFailedRead()
    {
        QFETCH(Reply, documents);
        QFETCH(Reply, figures);
        QFETCH(QStringList, notes);
        MoneyRig rig(at(15, 12));
        rig.hubServer.always("GET", documentsPath, documents);
        rig.hubServer.always("GET", figuresPath, figures);
        rig.show(false);
        QCOMPARE(rig.model->notes(), notes);
        // Without the glance the card shows its empty state.
        QCOMPARE(rig.model->alerts(), MoneyModel::Alerts {});
    }

    void otherStatusGivesItsDescription()
    {
        MoneyRig rig(at(15, 12));
        rig.hubServer.always("GET", documentsPath, Reply::fixed(409));
        rig.show(false);
        QCOMPARE(rig.model->notes(),
            QStringList { u"Relie ton compte de messagerie dans Orbeline \u203A Messagerie, puis "
                          u"réessaie. (pas de devis)"_s });
    }

    void emptyListsHideTheCardOnlyWithoutNotes()
    {
        const Reply none = Reply::json(200, QByteArray(R"({"data":[]})"));
        {
            MoneyRig rig(at(15, 12));
            rig.hubServer.always("GET", documentsPath, none);
            rig.hubServer.always("GET", figuresPath, Reply::json(200, QByteArray("{}")));
            rig.show(true);
            QVERIFY(!rig.model->alerts());
            QVERIFY(!rig.base.assistant->notices().glance());
        }
        {
            // A failed read is seen on the card, not announced.
            MoneyRig rig(at(15, 12));
            rig.hubServer.always("GET", documentsPath, Reply::fixed(500));
            rig.hubServer.always("GET", figuresPath, Reply::fixed(500));
            rig.show(true);
            QCOMPARE(rig.model->alerts(), MoneyModel::Alerts {});
            QCOMPARE(rig.model->notes().size(), 2);
            QVERIFY(!rig.base.assistant->notices().glance());
        }
    }

    void saysANoteOnce()
    {
        MoneyRig rig(at(15, 12));
        rig.model->say(u"Pas d’adresse"_s);
        rig.model->say(u"Pas d’adresse"_s);
        QCOMPARE(rig.model->notes(), QStringList { u"Pas d’adresse"_s });
        // The next run replaces them.
        rig.show(false);
        QVERIFY(rig.model->notes().isEmpty());
    }
};

TAVIO_TEST(MoneyModelTest)

#include "MoneyModelTest.moc"
