#include "Launch/ReminderParser.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// Wednesday 4 June 2025, 10:00 in Paris.
const QString wednesday = u"2025-06-04T10:00:00+02:00"_s;

} // namespace

class ReminderParserTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("text"); // empty: nothing comes back
        QTest::addColumn<QString>("due");

        const QString paris = u"Europe/Paris"_s;
        const auto row = [&](const char* name, const QString& phrase, const QString& text,
                             const QString& due, const QString& now = wednesday) {
            QTest::newRow(name) << paris << now << phrase << text << due;
        };

        row("duration in minutes", u"rappelle-moi dans 10 minutes de sortir le linge"_s,
            u"sortir le linge"_s, u"2025-06-04T10:10:00+02:00"_s);
        row("wake words, period, lone colon", u"Tavio, rappel demain matin : appeler le garage"_s,
            u"appeler le garage"_s, u"2025-06-05T09:00:00+02:00"_s);
        row("rappelle moi, d' and clock time", u"rappelle moi d'appeler la banque à 14h30"_s,
            u"appeler la banque"_s, u"2025-06-04T14:30:00+02:00"_s);
        row("passed time goes to tomorrow", u"rappelle moi d'appeler la banque à 14h30"_s,
            u"appeler la banque"_s, u"2025-06-05T14:30:00+02:00"_s, u"2025-06-04T15:00:00+02:00"_s);
        row("ce soir", u"sortir la poubelle ce soir"_s, u"sortir la poubelle"_s,
            u"2025-06-04T19:00:00+02:00"_s);
        row("weekday prochain and et demie", u"réunion lundi prochain à 9 heures et demie"_s,
            u"réunion"_s, u"2025-06-09T09:30:00+02:00"_s);
        row("today's weekday is next week", u"mercredi faire les comptes"_s, u"faire les comptes"_s,
            u"2025-06-11T09:00:00+02:00"_s);
        row("le 5", u"payer le loyer le 5"_s, u"payer le loyer"_s, u"2025-06-05T09:00:00+02:00"_s);
        row("le 4 already passed", u"payer le loyer le 4"_s, u"payer le loyer"_s,
            u"2025-07-04T09:00:00+02:00"_s);
        row("day and month", u"fête le 14 juillet"_s, u"fête"_s, u"2025-07-14T09:00:00+02:00"_s);
        row("31 February never comes", u"payer le 31 février"_s, QString(), QString());
        row("31st skips short months", u"bilan le 31 à 8h"_s, u"bilan"_s,
            u"2025-07-31T08:00:00+02:00"_s, u"2025-06-01T10:00:00+02:00"_s);
        row("29 February waits for a leap year", u"anniversaire le 29 février"_s, u"anniversaire"_s,
            u"2028-02-29T09:00:00+01:00"_s);
        row("une demi-heure", u"pause dans une demi-heure"_s, u"pause"_s,
            u"2025-06-04T10:30:00+02:00"_s);
        row("une demi heure", u"pause dans une demi heure"_s, u"pause"_s,
            u"2025-06-04T10:30:00+02:00"_s);
        row("un quart d'heure", u"thé dans un quart d’heure"_s, u"thé"_s,
            u"2025-06-04T10:15:00+02:00"_s);
        row("1h30", u"sport dans 1h30"_s, u"sport"_s, u"2025-06-04T11:30:00+02:00"_s);
        row("2 heures 15", u"sport dans 2 heures 15"_s, u"sport"_s, u"2025-06-04T12:15:00+02:00"_s);
        row("number word and unit", u"dans quinze min four"_s, u"four"_s,
            u"2025-06-04T10:15:00+02:00"_s);
        row("decimal hours", u"dans 1.5 h lessive"_s, u"lessive"_s, u"2025-06-04T11:30:00+02:00"_s);
        row("joined unit", u"dans 3j arroser"_s, u"arroser"_s, u"2025-06-07T10:00:00+02:00"_s);
        row("duration wins over demain", u"demain dans 2 heures réviser"_s, u"réviser"_s,
            u"2025-06-04T12:00:00+02:00"_s);
        row("only the first dans", u"ranger dans 10 min dans le garage"_s,
            u"ranger dans le garage"_s, u"2025-06-04T10:10:00+02:00"_s);
        row("moins le quart", u"appel à 9h moins le quart"_s, u"appel"_s,
            u"2025-06-05T08:45:00+02:00"_s);
        row("0h moins le quart", u"appel à 0h moins le quart"_s, u"appel"_s,
            u"2025-06-04T23:45:00+02:00"_s);
        row("et quart in words", u"neuf heures et quart tisane"_s, u"tisane"_s,
            u"2025-06-05T09:15:00+02:00"_s);
        row("cet aprem", u"à 3h cet aprem réunion"_s, u"réunion"_s, u"2025-06-04T15:00:00+02:00"_s);
        row("cet après midi", u"goûter cet après midi"_s, u"goûter"_s,
            u"2025-06-04T14:00:00+02:00"_s);
        row("aujourd'hui does not hold today", u"rappel aujourd'hui à 9h stand-up"_s, u"stand-up"_s,
            u"2025-06-05T09:00:00+02:00"_s);
        row("nothing but wake words", u"rappelle-moi demain"_s, QString(), QString());
        row("no time", u"acheter du pain"_s, QString(), QString());
        row("aujourd'hui alone is no time", u"acheter du pain aujourd'hui"_s, QString(), QString());
        row("que", u"rappelle-moi que le plombier vient demain à 10h"_s, u"le plombier vient"_s,
            u"2025-06-05T10:00:00+02:00"_s);
        row("du soir keeps du", u"à 8h du soir appeler"_s, u"du appeler"_s,
            u"2025-06-04T20:00:00+02:00"_s);
        row("9h du matin", u"courir à 9h du matin"_s, u"courir du"_s,
            u"2025-06-05T09:00:00+02:00"_s);
        row("separate minute needs two characters", u"café 14h 5"_s, u"café 5"_s,
            u"2025-06-04T14:00:00+02:00"_s);
        row("separate minute", u"café 14h 05"_s, u"café"_s, u"2025-06-04T14:05:00+02:00"_s);
        row("colon time", u"Café vers 9:05 !"_s, u"Café"_s, u"2025-06-05T09:05:00+02:00"_s);
        row("25h is no time", u"café à 25h"_s, QString(), QString());
        row("et demie only after a clock time", u"déjeuner à midi et demie"_s,
            u"déjeuner et demie"_s, u"2025-06-04T12:00:00+02:00"_s);
        row("minuit", u"dodo à minuit"_s, u"dodo"_s, u"2025-06-05T00:00:00+02:00"_s);
        row("l'apres-midi is no period", u"goûter l'après-midi"_s, QString(), QString());
        row("après-demain", u"après-demain vaccin"_s, u"vaccin"_s, u"2025-06-06T09:00:00+02:00"_s);
        row("après demain", u"vaccin après demain à 18h"_s, u"vaccin"_s,
            u"2025-06-06T18:00:00+02:00"_s);
        row("rappelle alone stays", u"rappelle le chat demain"_s, u"rappelle le chat"_s,
            u"2025-06-05T09:00:00+02:00"_s);
        row("ce vendredi", u"ce vendredi soir cinéma"_s, u"cinéma"_s,
            u"2025-06-06T19:00:00+02:00"_s);
        row("later words overwrite", u"demain à 9h à 10h café"_s, u"café"_s,
            u"2025-06-05T10:00:00+02:00"_s);
        row("tabs and line breaks split", u"demain\tà 9h\ncafé"_s, u"café"_s,
            u"2025-06-05T09:00:00+02:00"_s);
        row("huge duration gives nothing", u"dans 999999999999999 jours café"_s, QString(),
            QString());
        row("empty", QString(), QString(), QString());

        // Clock changes in Paris: 30 March 2025 (02:00 becomes 03:00), 26 October 2025 (03:00
        // goes back to 02:00).
        row("spring gap, day offset: next existing time", u"demain à 2h30 café"_s, u"café"_s,
            u"2025-03-30T03:00:00+02:00"_s, u"2025-03-29T10:00:00+01:00"_s);
        row("spring gap, weekday", u"dimanche à 2h15 café"_s, u"café"_s,
            u"2025-03-30T03:00:00+02:00"_s, u"2025-03-26T10:00:00+01:00"_s);
        row("spring gap, time only", u"café à 2h30"_s, u"café"_s, u"2025-03-30T03:00:00+02:00"_s,
            u"2025-03-30T01:30:00+01:00"_s);
        row("spring gap, day of month: exact only, next year", u"café le 30 mars à 2h30"_s,
            u"café"_s, u"2026-03-30T02:30:00+02:00"_s, u"2025-03-01T10:00:00+01:00"_s);
        row("spring, duration counts seconds", u"dans 1 jour café"_s, u"café"_s,
            u"2025-03-30T11:00:00+02:00"_s, u"2025-03-29T10:00:00+01:00"_s);
        row("spring, the day after the change", u"demain 9h café"_s, u"café"_s,
            u"2025-03-31T09:00:00+02:00"_s, u"2025-03-30T01:00:00+01:00"_s);
        row("autumn repeat, first occurrence", u"demain à 2h30 café"_s, u"café"_s,
            u"2025-10-26T02:30:00+02:00"_s, u"2025-10-25T10:00:00+02:00"_s);
        row("autumn, after the change", u"demain à 9h café"_s, u"café"_s,
            u"2025-10-26T09:00:00+01:00"_s, u"2025-10-25T10:00:00+02:00"_s);
        row("autumn, duration counts seconds", u"dans 1 jour café"_s, u"café"_s,
            u"2025-10-26T09:00:00+01:00"_s, u"2025-10-25T10:00:00+02:00"_s);
        row("autumn repeat, day of month", u"café le 26 octobre à 2h30"_s, u"café"_s,
            u"2025-10-26T02:30:00+02:00"_s, u"2025-10-01T10:00:00+02:00"_s);

        // New York: 9 March 2025 (02:00 becomes 03:00), 2 November 2025 (02:00 back to 01:00).
        const QString newYork = u"America/New_York"_s;
        QTest::newRow("New York plain")
            << newYork << u"2025-06-04T10:00:00-04:00"_s << u"demain à 14h bureau"_s << u"bureau"_s
            << u"2025-06-05T14:00:00-04:00"_s;
        QTest::newRow("New York spring gap")
            << newYork << u"2025-03-08T10:00:00-05:00"_s << u"demain à 2h30 café"_s << u"café"_s
            << u"2025-03-09T03:00:00-04:00"_s;
        QTest::newRow("New York autumn repeat")
            << newYork << u"2025-11-01T10:00:00-04:00"_s << u"demain à 1h30 café"_s << u"café"_s
            << u"2025-11-02T01:30:00-04:00"_s;
        QTest::newRow("New York weekday over the change")
            << newYork << u"2025-11-01T10:00:00-04:00"_s << u"lundi 9h café"_s << u"café"_s
            << u"2025-11-03T09:00:00-05:00"_s;
    }

    void parse()
    {
        QFETCH(QString, zone);
        QFETCH(QString, now);
        QFETCH(QString, phrase);
        QFETCH(QString, text);
        QFETCH(QString, due);

        const Calendar calendar { QTimeZone(zone.toUtf8()), Qt::Monday };
        QVERIFY(calendar.zone.isValid());
        const QDateTime start = QDateTime::fromString(now, Qt::ISODate);
        QVERIFY(start.isValid());

        const std::optional<ParsedReminder> parsed = parseReminder(phrase, start, calendar);
        if (text.isEmpty()) {
            if (parsed)
                QFAIL(qPrintable(u"expected nothing, got « %1 » at %2"_s.arg(
                    parsed->text, parsed->due.toUTC().toString(Qt::ISODate))));
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(parsed->text, text);
        QCOMPARE(parsed->due.toUTC(), QDateTime::fromString(due, Qt::ISODate).toUTC());
    }

    void wallTime_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("instant");

        QTest::newRow("Paris gap")
            << u"Europe/Paris"_s << QDate(2025, 3, 30) << QTime(2, 0) << u"2025-03-30T01:00:00Z"_s;
        QTest::newRow("Paris after the gap")
            << u"Europe/Paris"_s << QDate(2025, 3, 30) << QTime(3, 0) << u"2025-03-30T01:00:00Z"_s;
        QTest::newRow("Paris repeat, first") << u"Europe/Paris"_s << QDate(2025, 10, 26)
                                             << QTime(2, 59) << u"2025-10-26T00:59:00Z"_s;
        QTest::newRow("Paris after the repeat")
            << u"Europe/Paris"_s << QDate(2025, 10, 26) << QTime(3, 0) << u"2025-10-26T02:00:00Z"_s;
        QTest::newRow("UTC") << u"UTC"_s << QDate(2025, 3, 30) << QTime(2, 30)
                             << u"2025-03-30T02:30:00Z"_s;
    }

    void wallTime()
    {
        QFETCH(QString, zone);
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(QString, instant);
        QCOMPARE(resolveWallTime(day, time, QTimeZone(zone.toUtf8())).toUTC(),
            QDateTime::fromString(instant, Qt::ISODate));
    }
};

TAVIO_TEST(ReminderParserTest)
#include "ReminderParserTest.moc"
