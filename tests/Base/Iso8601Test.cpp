#include "Base/Iso8601.h"

#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

class Iso8601Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatsInUtcWholeSeconds_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("expected");

        QTest::newRow("utc") << utc(2026, 3, 14, 9, 5, 0) << QStringLiteral("2026-03-14T09:05:00Z");
        QTest::newRow("milliseconds dropped")
            << utc(2026, 3, 14, 9, 5, 7, 999) << QStringLiteral("2026-03-14T09:05:07Z");
        QTest::newRow("offset converted") << QDateTime(QDate(2026, 1, 1), QTime(0, 30),
            QTimeZone(3600)) << QStringLiteral("2025-12-31T23:30:00Z");
        QTest::newRow("zone converted") << QDateTime(QDate(2025, 7, 1), QTime(12, 0),
            QTimeZone("Europe/Paris")) << QStringLiteral("2025-07-01T10:00:00Z");
        QTest::newRow("early year padded")
            << utc(33, 2, 3, 4, 5, 6) << QStringLiteral("0033-02-03T04:05:06Z");
        QTest::newRow("invalid") << QDateTime() << QString();
    }

    void formatsInUtcWholeSeconds()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QString, expected);
        QCOMPARE(Iso8601::format(instant), expected);
    }

    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("strict"); // invalid: refused by parse
        QTest::addColumn<QDateTime>("withFraction"); // invalid: refused by parseWithFraction

        const QDateTime no;
        const QDateTime base = utc(2026, 3, 14, 9, 5, 0);
        QTest::newRow("Z") << QStringLiteral("2026-03-14T09:05:00Z") << base << base;
        QTest::newRow("plus offset") << QStringLiteral("2026-03-14T10:35:00+01:30") << base << base;
        QTest::newRow("minus offset")
            << QStringLiteral("2026-03-14T04:05:00-05:00") << base << base;
        QTest::newRow("offset crosses the year")
            << QStringLiteral("2025-12-31T23:00:00-01:00") << utc(2026, 1, 1, 0, 0, 0)
            << utc(2026, 1, 1, 0, 0, 0);
        QTest::newRow("zero offset") << QStringLiteral("2026-03-14T09:05:00+00:00") << base << base;
        QTest::newRow("29 February leap year")
            << QStringLiteral("2024-02-29T23:59:59Z") << utc(2024, 2, 29, 23, 59, 59)
            << utc(2024, 2, 29, 23, 59, 59);

        QTest::newRow("fraction") << QStringLiteral("2026-03-14T09:05:00.123Z") << no
                                  << utc(2026, 3, 14, 9, 5, 0, 123);
        QTest::newRow("one digit")
            << QStringLiteral("2026-03-14T09:05:00.5Z") << no << utc(2026, 3, 14, 9, 5, 0, 500);
        QTest::newRow("nanoseconds truncated")
            << QStringLiteral("2026-03-14T09:05:00.123999999+01:00") << no
            << utc(2026, 3, 14, 8, 5, 0, 123);
        QTest::newRow("empty fraction") << QStringLiteral("2026-03-14T09:05:00.Z") << no << no;

        QTest::newRow("missing zone") << QStringLiteral("2026-03-14T09:05:00") << no << no;
        QTest::newRow("lower t") << QStringLiteral("2026-03-14t09:05:00Z") << no << no;
        QTest::newRow("lower z") << QStringLiteral("2026-03-14T09:05:00z") << no << no;
        QTest::newRow("space for T") << QStringLiteral("2026-03-14 09:05:00Z") << no << no;
        QTest::newRow("leading space") << QStringLiteral(" 2026-03-14T09:05:00Z") << no << no;
        QTest::newRow("trailing space") << QStringLiteral("2026-03-14T09:05:00Z ") << no << no;
        QTest::newRow("trailing newline") << QStringLiteral("2026-03-14T09:05:00Z\n") << no << no;
        QTest::newRow("date only") << QStringLiteral("2026-03-14") << no << no;
        QTest::newRow("no seconds") << QStringLiteral("2026-03-14T09:05Z") << no << no;
        QTest::newRow("basic format") << QStringLiteral("20260314T090500Z") << no << no;
        QTest::newRow("offset without colon")
            << QStringLiteral("2026-03-14T09:05:00+0100") << no << no;
        QTest::newRow("offset hours only") << QStringLiteral("2026-03-14T09:05:00+01") << no << no;
        QTest::newRow("offset minute 60")
            << QStringLiteral("2026-03-14T09:05:00+01:60") << no << no;
        QTest::newRow("offset hour 24") << QStringLiteral("2026-03-14T09:05:00+24:00") << no << no;
        QTest::newRow("month 13") << QStringLiteral("2026-13-01T00:00:00Z") << no << no;
        QTest::newRow("month 0") << QStringLiteral("2026-00-01T00:00:00Z") << no << no;
        QTest::newRow("30 February") << QStringLiteral("2026-02-30T00:00:00Z") << no << no;
        QTest::newRow("29 February common year")
            << QStringLiteral("2025-02-29T00:00:00Z") << no << no;
        QTest::newRow("day 0") << QStringLiteral("2026-03-00T00:00:00Z") << no << no;
        QTest::newRow("hour 24") << QStringLiteral("2026-03-14T24:00:00Z") << no << no;
        QTest::newRow("minute 60") << QStringLiteral("2026-03-14T09:60:00Z") << no << no;
        QTest::newRow("second 60") << QStringLiteral("2026-03-14T23:59:60Z") << no << no;
        QTest::newRow("year 0") << QStringLiteral("0000-01-01T00:00:00Z") << no << no;
        QTest::newRow("sign in a field") << QStringLiteral("2026-+3-14T09:05:00Z") << no << no;
        QTest::newRow("arabic-indic digit")
            << QStringLiteral("2026-03-1\u0664T09:05:00Z") << no << no;
        QTest::newRow("empty") << QString() << no << no;
    }

    void parses()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, strict);
        QFETCH(QDateTime, withFraction);

        const auto plain = Iso8601::parse(text);
        QCOMPARE(plain.has_value(), strict.isValid());
        if (plain) {
            QCOMPARE(*plain, strict);
            QCOMPARE(plain->timeSpec(), Qt::UTC);
        }
        const auto fractional = Iso8601::parseWithFraction(text);
        QCOMPARE(fractional.has_value(), withFraction.isValid());
        if (fractional) {
            QCOMPARE(*fractional, withFraction);
            QCOMPARE(fractional->time().msec(), withFraction.time().msec());
            QCOMPARE(fractional->timeSpec(), Qt::UTC);
        }
    }

    void roundTrips()
    {
        for (const QString& text :
            { QStringLiteral("1970-01-01T00:00:00Z"), QStringLiteral("2026-03-14T09:05:00Z"),
                QStringLiteral("9999-12-31T23:59:59Z"), QStringLiteral("0001-01-01T00:00:00Z") }) {
            const auto instant = Iso8601::parse(text);
            QVERIFY2(instant, qPrintable(text));
            QCOMPARE(Iso8601::format(*instant), text);
        }
    }
};

TAVIO_TEST(Iso8601Test)
#include "Iso8601Test.moc"
