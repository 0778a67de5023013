#include "Tavio/Summaries/MoneyCard.h"
#include "Tavio/Summaries/MoneyModel.h"

#include "Base/Defaults.h"
#include "Family/OrbelineErrors.h"
#include "Hub/HubClient.h"

#include "support/FakeWorkspace.h"
#include "support/HttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/TaskOutcome.h"
#include "support/TempEnv.h"
#include "support/TestClock.h"
#include "support/TestFiles.h"
#include "support/TestHub.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using Reply = HttpServer::Reply;

namespace {

FamilyButton line(int n, bool followUp)
{
    FamilyButton button { u"Devis D-%1"_s.arg(n), VunApp::garno };
    button.link = QUrl(u"garno://open?ref=vun:quote/%1"_s.arg(n));
    if (followUp)
        button.relance = Relance { true, u"D/2025/%1"_s.arg(n), u"80 €"_s, u"Lune"_s };
    return button;
}

QList<FamilyButton> lines(int count, bool followUp = true)
{
    QList<FamilyButton> made;
    for (int n = 1; n <= count; ++n)
        made.append(line(n, followUp));
    return made;
}

// The money card over a model that the test fills with show(), a hub on 127.0.0.1 answering
// what each test queues, and a workspace that records what is opened.
struct CardRig {
    TempEnv env;
    TestClock clock { QDateTime(QDate(2024, 6, 15), QTime(12, 0), QTimeZone::utc()) };
    Defaults defaults { env.path(u"defaults.json"_s) };
    MemorySecretStore secrets;
    TestHub hubAt { secrets };
    HubClient hub { secrets, clock, hubAt.locator() };
    HttpServer hubServer;
    FakeWorkspace workspace;
    MoneyModel model { clock, defaults, hub };
    int beeps = 0;
    int reconnects = 0;
    QString downloads = env.path(u"home/Downloads"_s);

    explicit CardRig(bool messagingApp = true)
    {
        hubAt.point(hubServer.baseUrl(), u"tok"_s);
        if (messagingApp)
            workspace.setHandler(u"nyra"_s, u"fr.vun.nyra.desktop"_s);
    }

    MoneyServices services()
    {
        return MoneyServices { workspace, clock, hub, model, [this] { ++beeps; }, downloads };
    }

    QUrl follow(const Relance& relance)
    {
        const qsizetype before = workspace.opened().size();
        if (!Tasks::run(MoneyLines::relancer(relance, services())).value)
            qFatal("relancer threw");
        if (workspace.opened().size() == before)
            return {};
        return workspace.opened().last().url;
    }
};

QStringList texts(const QWidget& card)
{
    QStringList found;
    for (const QObject* child : card.findChildren<QObject*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(child))
            found.append(label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(child))
            found.append(button->text());
    }
    return found;
}

} // namespace

class MoneyCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsItsGroups_data()
    {
        QTest::addColumn<int>("quotes");
        QTest::addColumn<int>("invoices");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<int>("followUps");
        QTest::newRow("empty lists")
            << 0 << 0
            << QStringList { u"Devis et factures"_s,
                   u"Aucun devis à relancer, aucune facture en retard."_s }
            << QStringList { u"DEVIS SANS RÉPONSE"_s, u"FACTURES EN RETARD"_s } << 0;
        QTest::newRow("four quotes, no overflow")
            << 4 << 0 << QStringList { u"DEVIS SANS RÉPONSE"_s, u"Devis D-4"_s }
            << QStringList { u"FACTURES EN RETARD"_s, u"et 0 autres devis"_s,
                   u"Aucun devis à relancer, aucune facture en retard."_s }
            << 4;
        QTest::newRow("five quotes, six invoices")
            << 5 << 6
            << QStringList { u"et 1 autres devis"_s, u"et 2 autres factures"_s,
                   u"FACTURES EN RETARD"_s }
            << QStringList { u"Devis D-5"_s } << 8;
    }

    void drawsItsGroups()
    {
        QFETCH(int, quotes);
        QFETCH(int, invoices);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(int, followUps);
        CardRig rig;
        MoneyCard card(rig.services(), {});
        QVERIFY(card.isHidden());
        QVERIFY(texts(card).isEmpty());

        rig.model.publish(MoneyModel::Alerts { lines(quotes), lines(invoices) }, {});
        card.resize(360, 400);
        card.show();
        QCoreApplication::processEvents();
        const QStringList shown = texts(card);
        for (const QString& text : present)
            QVERIFY2(shown.contains(text), qPrintable(text));
        for (const QString& text : absent)
            QVERIFY2(!shown.contains(text), qPrintable(text));
        QCOMPARE(shown.count(u"Relancer"_s), followUps);
        QVERIFY(!card.grab().isNull());

        // The close button hides the card until the model runs again.
        for (QAbstractButton* button : card.findChildren<QAbstractButton*>())
            if (button->accessibleName() == u"Fermer devis et factures"_s)
                button->click();
        QVERIFY(!rig.model.alerts());
        QVERIFY(card.isHidden());
    }

    void linesOpenInTheirApp()
    {
        CardRig rig;
        MoneyCard card(rig.services(), {});
        rig.model.publish(MoneyModel::Alerts { lines(2, false), {} }, {});
        QCOMPARE(texts(card).count(u"Relancer"_s), 0);
        const auto press = [&card] {
            for (QAbstractButton* button : card.findChildren<QAbstractButton*>())
                if (button->text() == u"Devis D-2"_s)
                    button->click();
        };
        // Garno missing: a beep, nothing opened.
        press();
        QCOMPARE(rig.beeps, 1);
        QVERIFY(rig.workspace.opened().isEmpty());

        rig.workspace.install(u"fr.vun.garno"_s, u"/usr/share/applications/fr.vun.garno.desktop"_s);
        press();
        QCOMPARE(rig.workspace.opened().size(), 1);
        QCOMPARE(rig.workspace.opened()[0].url, QUrl(u"garno://open?ref=vun:quote/2"_s));
        QCOMPARE(rig.workspace.opened()[0].desktopEntry,
            u"/usr/share/applications/fr.vun.garno.desktop"_s);
    }

    void notesAndTheReconnectButton()
    {
        CardRig rig;
        MoneyCard card(rig.services(), [&rig] { ++rig.reconnects; });
        rig.model.publish(
            MoneyModel::Alerts {}, { u"Orbeline ne répond pas : pas de factures."_s });
        QVERIFY(texts(card).contains(u"Orbeline ne répond pas : pas de factures."_s));
        QVERIFY(!texts(card).contains(u"Se connecter avec Orbeline"_s));

        rig.model.say(OrbelineErrors::reconnect());
        QVERIFY(texts(card).contains(OrbelineErrors::reconnect()));
        for (QAbstractButton* button : card.findChildren<QAbstractButton*>())
            if (button->text() == u"Se connecter avec Orbeline"_s)
                button->click();
        QCOMPARE(rig.reconnects, 1);
    }

    void relancerWithoutTheMessagingAppBeeps()
    {
        CardRig rig(false);
        QVERIFY(rig.follow(Relance { true, u"D/1"_s, {}, {}, u"a@b.fr"_s }).isEmpty());
        QCOMPARE(rig.beeps, 1);
        QVERIFY(rig.workspace.opened().isEmpty());
    }

    void relancerFindsItsRecipient()
    {
        CardRig rig;
        // Its own address: no hub request.
        QUrlQuery query(rig.follow(Relance { false, u"F-1"_s, {}, {}, u"x+y@b.fr"_s, u"42"_s }));
        QCOMPARE(rig.hubServer.requestCount(), 0);
        QCOMPARE(query.queryItemValue(u"to"_s, QUrl::FullyDecoded), u"x+y@b.fr"_s);

        // A company id: the contact is read.
        rig.hubServer.enqueue("GET", u"/api/index.php/v1/humans/companies/42"_s,
            Reply::json(200, TestFiles::contents(QStringLiteral(HUB_FIXTURES "/company.json"))));
        query = QUrlQuery(rig.follow(Relance { false, u"F-1"_s, {}, {}, std::nullopt, u"42"_s }));
        QCOMPARE(rig.hubServer.requestCount(), 1);
        QCOMPARE(query.queryItemValue(u"to"_s, QUrl::FullyDecoded), u"compta@garno.fr"_s);

        // An expired access: the note once, an empty recipient.
        rig.hubServer.always("GET", u"/api/index.php/v1/humans/companies/43"_s, Reply::fixed(401));
        for (int i = 0; i < 2; ++i) {
            query
                = QUrlQuery(rig.follow(Relance { false, u"F-1"_s, {}, {}, std::nullopt, u"43"_s }));
            QCOMPARE(query.queryItemValue(u"to"_s), QString());
        }
        QCOMPARE(rig.model.notes(), QStringList { OrbelineErrors::reconnect() });
        QCOMPARE(rig.beeps, 0);
    }

    void relancerAttachesTheQuotePdf()
    {
        CardRig rig;
        const Relance quote { true, u"D/2025/012"_s, u"80 €"_s, u"Lune"_s, u"a@b.fr"_s };
        QUrl url = rig.follow(quote);
        QCOMPARE(QUrlQuery(url).queryItems().size(), 4);

        const QString pdf = rig.downloads + u"/Devis D-2025-012.pdf"_s;
        QVERIFY(rig.env.writeFile(pdf, "%PDF"));
        url = rig.follow(quote);
        const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems();
        QCOMPARE(items.size(), 5);
        QCOMPARE(items.last().first, u"attach"_s);
        QCOMPARE(QUrl(QUrlQuery(url).queryItemValue(u"attach"_s, QUrl::FullyDecoded)).toLocalFile(),
            pdf);
        QCOMPARE(url.scheme(), u"nyra"_s);
        QCOMPARE(url.host(), u"compose"_s);
        QVERIFY(!url.toEncoded().contains('+'));

        // An invoice never attaches.
        QCOMPARE(QUrlQuery(rig.follow(Relance { false, u"D/2025/012"_s, {}, {}, u"a@b.fr"_s }))
                     .queryItems()
                     .size(),
            4);
    }
};

TAVIO_TEST(MoneyCardTest)

#include "MoneyCardTest.moc"
