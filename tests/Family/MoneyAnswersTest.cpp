#include "Family/MoneyAnswers.h"
#include "Base/Defaults.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

QByteArray fixture(const char* name)
{
    return TestFiles::contents(QStringLiteral(FAMILY_FIXTURES "/") + QLatin1String(name));
}

QByteArray json(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

QJsonObject object(const char* text)
{
    return QJsonDocument::fromJson(json(text)).object();
}

// Amounts written with "_" for the narrow no-break space and "~" for the no-break space.
QString french(QString text)
{
    return text.replace(u'_', QChar(0x202F)).replace(u'~', QChar(0x00A0));
}

QDateTime now()
{
    return QDateTime(QDate(2024, 6, 15), QTime(12, 0), QTimeZone::utc());
}

QStringList described(const QList<FamilyButton>& buttons)
{
    QStringList out;
    for (const FamilyButton& button : buttons)
        out.append(button.title + u" → "_s
            + (button.url() ? button.url()->toString() : toString(button.app)));
    return out;
}

} // namespace

class MoneyAnswersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsFigures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // the object's "k", or "-" for nothing
        QTest::newRow("attributes")
            << json("{'data':{'id':'1','attributes':{'k':'a'},'k':'x'}}") << u"a"_s;
        QTest::newRow("data object") << json("{'data':{'k':'d'},'k':'x'}") << u"d"_s;
        QTest::newRow("data array") << json("{'data':[1],'k':'r'}") << u"r"_s;
        QTest::newRow("bare root") << json("{'k':'r'}") << u"r"_s;
        QTest::newRow("array root") << json("[{'k':'r'}]") << u"-"_s;
        QTest::newRow("not json") << QByteArray("nope") << u"-"_s;
    }

    void readsFigures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const auto figures = figuresData(body);
        if (expected == u"-") {
            QVERIFY(!figures);
            return;
        }
        QVERIFY(figures);
        QCOMPARE(figures->value(u"k"_s).toString(), expected);
    }

    void answersQuotes()
    {
        const FamilyAnswer answer = quotesAnswer(*figuresData(fixture("figures.json")));
        QCOMPARE(answer.text,
            french(u"4 devis à relancer :\n- D-1 · Nova · 9 j sans réponse · 1_234,50~€ HT\n"
                   u"- Lune · 8 j sans réponse · 0,00~€ HT\n"
                   u"- D-3 · Atelier · 8 j sans réponse · 99,90~€ HT\n"
                   u"- D-4 · 0 j sans réponse · 10,00~€ HT"_s));
        QCOMPARE(described(answer.buttons),
            (QStringList { u"Devis D-1 → garno://open?ref=vun:quote/101"_s,
                u"Devis 102 → garno://open?ref=vun:quote/102"_s, u"Ouvrir Garno → garno"_s }));

        for (const char* empty :
            { "{}", "{'waiting':{}}", "{'waiting':{'late':[1]}}", "{'waiting':{'late':{}}}" }) {
            const FamilyAnswer none = quotesAnswer(object(empty));
            QCOMPARE(none.text, u"Aucun devis à relancer."_s);
            QCOMPARE(described(none.buttons), QStringList { u"Ouvrir Garno → garno"_s });
        }
        QCOMPARE(quotesAnswer(object("{'waiting':{'late':[{'days':2}]}}")).text,
            french(u"1 devis à relancer :\n- 2 j sans réponse · 0,00~€ HT"_s));
    }

    void capsQuoteLines()
    {
        QByteArray rows;
        for (int i = 1; i <= 10; ++i)
            rows += QByteArray(i > 1 ? "," : "") + "{\"number\":\"D" + QByteArray::number(i)
                + "\",\"days\":9,\"ref\":\"vun:quote/" + QByteArray::number(i) + "\"}";
        const FamilyAnswer answer = quotesAnswer(
            QJsonDocument::fromJson("{\"waiting\":{\"late\":[" + rows + "]}}").object());
        QVERIFY(answer.text.startsWith(u"10 devis à relancer :\n- D1 · "_s));
        QCOMPARE(answer.text.count(u'\n'), 8);
        QCOMPARE(answer.buttons.size(), 4);
        QCOMPARE(answer.buttons.last().title, u"Ouvrir Garno"_s);
    }

    void answersInvoices()
    {
        const FamilyAnswer answer = invoicesAnswer(*figuresData(fixture("figures.json")));
        QCOMPARE(answer.text,
            french(u"9 factures en retard (1_580,50~€ TTC) :\n"
                   u"- F-2024-001 · Lune · 12 j de retard · 500,00~€ TTC\n"
                   u"- F/2024/002 · Barre · 40 j de retard · 1,00~€ TTC\n"
                   u"- F 3 · Espace · 50 j de retard · 2,00~€ TTC\n"
                   u"- F-2024-004 · Acme · 30 j de retard · 0,00~€ TTC\n"
                   u"- F-2024-005 · 12 j de retard · 80,50~€ TTC"_s));
        QCOMPARE(described(answer.buttons), QStringList { u"Ouvrir Garno → garno"_s });
    }

    void countsInvoices_data()
    {
        QTest::addColumn<QByteArray>("figures");
        QTest::addColumn<QString>("text");
        const QByteArray three = "'items':[{'number':'A','days':1},{'number':'B','days':2},"
                                 "{'number':'C','days':3}]";
        QTest::newRow("count above items") << json("{'overdue':{'count':5,'ttc':10," + three + "}}")
                                           << u"5 factures en retard (10,00~€ TTC) :"_s;
        QTest::newRow("count below items") << json("{'overdue':{'count':2,'ttc':10," + three + "}}")
                                           << u"3 factures en retard (10,00~€ TTC) :"_s;
        QTest::newRow("huge count") << json("{'overdue':{'count':1e300," + three + "}}")
                                    << u"3 factures en retard (0,00~€ TTC) :"_s;
        QTest::newRow("infinite count text") << json("{'overdue':{'count':'inf'," + three + "}}")
                                             << u"3 factures en retard (0,00~€ TTC) :"_s;
        QTest::newRow("no overdue")
            << json("{'waiting':{}}") << u"Orbeline ne lit pas encore les factures (Pennylane)."_s;
        QTest::newRow("overdue not an object")
            << json("{'overdue':[]}") << u"Orbeline ne lit pas encore les factures (Pennylane)."_s;
        QTest::newRow("no items") << json("{'overdue':{'count':4}}")
                                  << u"Aucune facture en retard."_s;
    }

    void countsInvoices()
    {
        QFETCH(QByteArray, figures);
        QFETCH(QString, text);
        const FamilyAnswer answer = invoicesAnswer(QJsonDocument::fromJson(figures).object());
        QCOMPARE(answer.text.section(u'\n', 0, 0), french(text));
        QCOMPARE(answer.buttons.size(), 1);
    }

    void readsTheWaitDelay_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("days");
        QTest::newRow("unset") << QVariant() << 7;
        QTest::newRow("zero") << QVariant(0) << 7;
        QTest::newRow("negative") << QVariant(-5) << 1;
        QTest::newRow("one") << QVariant(1) << 1;
        QTest::newRow("thirty") << QVariant(30) << 30;
        QTest::newRow("ninety") << QVariant(90) << 90;
        QTest::newRow("above") << QVariant(200) << 90;
        QTest::newRow("huge") << QVariant(qint64(1) << 62) << 90;
        QTest::newRow("lowest") << QVariant(std::numeric_limits<qint64>::min()) << 1;
        QTest::newRow("double") << QVariant(12.9) << 12;
        QTest::newRow("huge double") << QVariant(1e300) << 90;
        QTest::newRow("text") << QVariant(u"12"_s) << 7;
    }

    void readsTheWaitDelay()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, days);
        TempEnv env;
        Defaults defaults(env.path(u"defaults.json"_s));
        defaults.set(MoneyAlerts::waitKey, stored);
        QCOMPARE(MoneyAlerts::waitDays(defaults), days);
    }

    void listsQuotesWithoutAnswer()
    {
        const QList<FamilyButton> buttons
            = quotesWithoutAnswer(fixture("documents.json"), 7, now());
        QCOMPARE(described(buttons),
            (QStringList {
                u"Devis 105 · Lune · 45 j sans réponse → garno://open?ref=vun:quote/105"_s,
                u"Devis 109 · Atelier · 14 j sans réponse → garno://open?ref=vun:quote/109"_s,
                u"Devis D-2024/07 · Nova & Fils · 7 j sans réponse → garno://open?ref=vun:quote/101"_s,
                u"Devis 110 · 7 j sans réponse → garno://open?ref=vun:quote/110"_s }));
        QVERIFY(buttons[0].relance
            == (Relance { true, u"105"_s, QString(), u"Lune"_s, std::nullopt, std::nullopt }));
        // A null amount is no amount: the follow-up must not say "0,00 €".
        QVERIFY(buttons[1].relance
            == (Relance { true, u"109"_s, QString(), u"Atelier"_s, std::nullopt, std::nullopt }));
        QVERIFY(buttons[2].relance
            == (Relance { true, u"D-2024/07"_s, french(u"1_234,50~€ HT"_s), u"Nova & Fils"_s,
                u"a@nova.fr"_s, u"12"_s }));
        QVERIFY(buttons[3].relance
            == (Relance {
                true, u"110"_s, french(u"80,50~€ HT"_s), QString(), std::nullopt, std::nullopt }));
        for (const FamilyButton& button : buttons)
            QVERIFY(button.app == VunApp::garno && !button.link);
    }

    void appliesTheDelay_data()
    {
        QTest::addColumn<int>("waitDays");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("seven") << 7 << QStringList { u"105"_s, u"109"_s, u"101"_s, u"110"_s };
        QTest::newRow("fourteen") << 14 << QStringList { u"105"_s, u"109"_s };
        QTest::newRow("fifteen") << 15 << QStringList { u"105"_s };
        QTest::newRow("ninety") << 90 << QStringList();
        // Sent 6 days and 23 hours ago: listed only once a delay of 6 days allows it.
        QTest::newRow("six") << 6
                             << QStringList { u"105"_s, u"109"_s, u"101"_s, u"110"_s, u"102"_s };
    }

    void appliesTheDelay()
    {
        QFETCH(int, waitDays);
        QFETCH(QStringList, ids);
        QStringList listed;
        for (const FamilyButton& button :
            quotesWithoutAnswer(fixture("documents.json"), waitDays, now()))
            listed.append(button.ref->id());
        QCOMPARE(listed, ids);
        QVERIFY(quotesWithoutAnswer("not json", 1, now()).isEmpty());
    }

    void listsInvoicesPastDue()
    {
        const QJsonObject figures = *figuresData(fixture("figures.json"));
        const QList<FamilyButton> buttons = invoicesPastDue(figures, fixture("documents.json"));
        QCOMPARE(described(buttons),
            (QStringList {
                u"Facture F-2024-004 · Acme · 30 j de retard → garno://open?ref=vun:invoice/F-2024-004"_s,
                french(u"Facture F-2024-001 · Lune · 12 j de retard · 500,00~€ TTC → "
                       u"garno://open?ref=vun:invoice/F-2024-001"_s),
                french(u"Facture F-2024-005 · 12 j de retard · 80,50~€ TTC → "
                       u"garno://open?ref=vun:invoice/F-2024-005"_s) }));
        QVERIFY(buttons[0].relance
            == (Relance {
                false, u"F-2024-004"_s, QString(), u"Acme"_s, std::nullopt, std::nullopt }));
        QVERIFY(buttons[1].relance
            == (Relance { false, u"F-2024-001"_s, french(u"500,00~€ TTC"_s), u"Lune"_s,
                u"compta@lune.fr"_s, u"77"_s }));
        QVERIFY(!buttons[2].relance->to && !buttons[2].relance->companyID);

        // Without the documents list nothing can be matched.
        const QList<FamilyButton> alone = invoicesPastDue(figures, std::nullopt);
        QCOMPARE(alone.size(), 3);
        QVERIFY(!alone[1].relance->to && !alone[1].relance->companyID);
        QCOMPARE(invoicesPastDue(figures, QByteArray("x")).size(), 3);
        QVERIFY(invoicesPastDue(QJsonObject(), std::nullopt).isEmpty());
    }

    void hugeDaysReadAsZero()
    {
        const QJsonObject figures = object(
            "{'overdue':{'items':[{'number':'A','days':-1e300},{'number':'B','days':'1e999'},"
            "{'number':'C','days':'-inf'},{'number':'D','days':9.2233720368547758e18},"
            "{'number':'E','days':3}]}}");
        QStringList titles;
        for (const FamilyButton& button : invoicesPastDue(figures, std::nullopt))
            titles.append(button.title);
        QCOMPARE(titles,
            (QStringList { u"Facture E · 3 j de retard"_s, u"Facture A · 0 j de retard"_s,
                u"Facture B · 0 j de retard"_s, u"Facture C · 0 j de retard"_s,
                u"Facture D · 0 j de retard"_s }));
    }
};

TAVIO_TEST(MoneyAnswersTest)
#include "MoneyAnswersTest.moc"
