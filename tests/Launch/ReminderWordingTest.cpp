#include "Launch/ReminderWording.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

class ReminderWordingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wording_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("spoken");

        // Wednesday 4 June 2025 in Paris.
        const QString ten = u"2025-06-04T10:00:00+02:00"_s;
        QTest::newRow("today") << ten << u"2025-06-04T18:30:00+02:00"_s << u"aujourd'hui 18:30"_s
                               << u"aujourd'hui à 18 h 30"_s;
        QTest::newRow("tomorrow") << ten << u"2025-06-05T09:00:00+02:00"_s << u"demain 09:00"_s
                                  << u"demain à 9 h"_s;
        QTest::newRow("next Monday") << ten << u"2025-06-09T09:05:00+02:00"_s
                                     << u"lun. 9 juin 09:05"_s << u"lundi 9 juin à 9 h 05"_s;
        QTest::newRow("abbreviated month")
            << ten << u"2025-07-14T21:00:00+02:00"_s << u"lun. 14 juil. 21:00"_s
            << u"lundi 14 juillet à 21 h"_s;
        QTest::newRow("yesterday uses the weekday form")
            << ten << u"2025-06-03T09:00:00+02:00"_s << u"mar. 3 juin 09:00"_s
            << u"dans une minute"_s;
        QTest::newRow("45 minutes") << ten << u"2025-06-04T10:45:00+02:00"_s
                                    << u"aujourd'hui 10:45"_s << u"dans 45 minutes"_s;
        QTest::newRow("59 min 40 s rounds to 60") << ten << u"2025-06-04T10:59:40+02:00"_s
                                                  << u"aujourd'hui 10:59"_s << u"dans 60 minutes"_s;
        QTest::newRow("89 s") << ten << u"2025-06-04T10:01:29+02:00"_s << u"aujourd'hui 10:01"_s
                              << u"dans une minute"_s;
        QTest::newRow("90 s rounds half up") << ten << u"2025-06-04T10:01:30+02:00"_s
                                             << u"aujourd'hui 10:01"_s << u"dans 2 minutes"_s;
        QTest::newRow("passed") << ten << u"2025-06-04T09:00:00+02:00"_s << u"aujourd'hui 09:00"_s
                                << u"dans une minute"_s;
        QTest::newRow("exactly one hour") << ten << u"2025-06-04T11:00:00+02:00"_s
                                          << u"aujourd'hui 11:00"_s << u"aujourd'hui à 11 h"_s;
        QTest::newRow("over midnight, minute form")
            << u"2025-06-04T23:50:00+02:00"_s << u"2025-06-05T00:20:00+02:00"_s << u"demain 00:20"_s
            << u"dans 30 minutes"_s;
        QTest::newRow("midnight hour") << ten << u"2025-06-06T00:07:00+02:00"_s
                                       << u"ven. 6 juin 00:07"_s << u"vendredi 6 juin à 0 h 07"_s;
        QTest::newRow("days follow the calendar's zone, not UTC")
            << u"2025-06-04T23:30:00+02:00"_s << u"2025-06-05T01:30:00+02:00"_s << u"demain 01:30"_s
            << u"demain à 1 h 30"_s;
        QTest::newRow("day after a clock change")
            << u"2025-03-29T10:00:00+01:00"_s << u"2025-03-30T10:00:00+02:00"_s << u"demain 10:00"_s
            << u"demain à 10 h"_s;
    }

    void wording()
    {
        QFETCH(QString, now);
        QFETCH(QString, due);
        QFETCH(QString, written);
        QFETCH(QString, spoken);

        const Calendar paris { QTimeZone("Europe/Paris"), Qt::Monday };
        const QDateTime at = QDateTime::fromString(now, Qt::ISODate);
        const QDateTime when = QDateTime::fromString(due, Qt::ISODate).toUTC();
        QCOMPARE(reminderWhen(when, at, paris), written);
        QCOMPARE(reminderSpoken(when, at, paris), spoken);
    }
};

TAVIO_TEST(ReminderWordingTest)
#include "ReminderWordingTest.moc"
