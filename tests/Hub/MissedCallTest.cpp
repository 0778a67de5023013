#include "Hub/MissedCall.h"
#include "RecordsJson.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

QDateTime paris(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), QTimeZone("Europe/Paris"));
}

QByteArray oneCall(const QDateTime& date)
{
    return u"{\"data\": [{\"id\": \"1\", \"attributes\": {\"status\": \"missed\", \"call_date\": \"%1\"}}]}"_s
        .arg(date.toTimeZone(QTimeZone("Europe/Paris")).toString(u"yyyy-MM-dd HH:mm:ss"_s))
        .toUtf8();
}

} // namespace

class MissedCallTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsMissedAndVoicemailNewestFirst()
    {
        // The machine's zone must not matter: the hub's dates are Paris dates.
        const auto calls = MissedCall::parse(recordFixture(u"calls.json"_s), 7, paris(10, 12));
        QVERIFY(calls);
        const QList<MissedCall> expected {
            { 7, QString(), paris(10, 10), false, std::nullopt },
            // 1 and 6 share a date and keep their reply order.
            { 1, u"+33 6 12 34 56 78"_s, paris(10, 9), false, std::nullopt },
            { 6, QString(), paris(10, 9), false, std::nullopt },
            { 2, QString(), paris(9, 18, 30), true, u"Rappeler pour le devis"_s },
        };
        QCOMPARE(calls->size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(calls->at(i).id, expected[i].id);
            QCOMPARE(calls->at(i).date, expected[i].date);
            QVERIFY(calls->at(i) == expected[i]);
        }
    }

    void notAList()
    {
        QVERIFY(!MissedCall::parse(js("{'data': {'id': '1'}}"), 7, paris(10, 12)));
        QVERIFY(!MissedCall::parse("<html>", 7, paris(10, 12)));
        const auto none = MissedCall::parse(
            js("{'data': [{'id': '3', 'attributes': {'status': 'answered'}}]}"), 7, paris(10, 12));
        QVERIFY(none);
        QVERIFY(none->isEmpty());
    }

    void ageLimit_data()
    {
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<bool>("kept");

        const QDateTime now = paris(10, 12);
        QTest::newRow("exactly 7 days") << qint64(7) << now.addSecs(-7 * 86400) << false;
        QTest::newRow("a second younger") << qint64(7) << now.addSecs(-7 * 86400 + 1) << true;
        QTest::newRow("later than now") << qint64(7) << now.addSecs(3600) << true;
        QTest::newRow("0 days, now") << qint64(0) << now << false;
        QTest::newRow("0 days, a second later") << qint64(0) << now.addSecs(1) << true;
        QTest::newRow("0 days, a second earlier") << qint64(0) << now.addSecs(-1) << false;
        QTest::newRow("huge number of days") << std::numeric_limits<qint64>::max()
                                             << now.addYears(-30) << true;
    }

    void ageLimit()
    {
        QFETCH(qint64, days);
        QFETCH(QDateTime, date);
        QFETCH(bool, kept);
        const auto calls = MissedCall::parse(oneCall(date), days, paris(10, 12));
        QVERIFY(calls);
        QCOMPARE(calls->size(), kept ? 1 : 0);
    }
};

TAVIO_TEST(MissedCallTest)
#include "MissedCallTest.moc"
