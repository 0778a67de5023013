#include "Launch/Query.h"
#include "Base/Fold.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

QString text(std::optional<FileKind> kind)
{
    return kind ? toString(*kind) : QString();
}

QString text(std::optional<DateFilter> date)
{
    return date ? toString(*date) : QString();
}

QDateTime instant(const QString& iso)
{
    const QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
    Q_ASSERT(at.isValid());
    return at;
}

} // namespace

class QueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("date");

        QTest::newRow("word and PDF in capitals")
            << u"Rapport PDF"_s << QStringList { u"rapport"_s } << u"pdf"_s << QString();
        QTest::newRow("only the first kind word")
            << u"pdf image facture"_s << QStringList { u"image"_s, u"facture"_s } << u"pdf"_s
            << QString();
        QTest::newRow("kind word chosen by position")
            << u"facture photos pdf"_s << QStringList { u"facture"_s, u"pdf"_s } << u"image"_s
            << QString();
        QTest::newRow("accented kind word")
            << u"Écran Vidéos"_s << QStringList { u"ecran"_s } << u"video"_s << QString();
        QTest::newRow("word and date phrase")
            << u"budget cette semaine"_s << QStringList { u"budget"_s } << QString()
            << u"thisWeek"_s;
        QTest::newRow("table order beats text order")
            << u"hier cette semaine"_s << QStringList { u"hier"_s } << QString() << u"thisWeek"_s;
        QTest::newRow("today before hier")
            << u"hier today"_s << QStringList { u"hier"_s } << QString() << u"today"_s;
        QTest::newRow("typographic apostrophe")
            << u"aujourd’hui"_s << QStringList() << QString() << u"today"_s;
        QTest::newRow("ASCII apostrophe")
            << u"Aujourd'hui"_s << QStringList() << QString() << u"today"_s;
        QTest::newRow("apostrophe in a term")
            << u"L’Été"_s << QStringList { u"l'ete"_s } << QString() << QString();
        QTest::newRow("accented label and photos")
            << u"cette année photos"_s << QStringList() << u"image"_s << u"thisYear"_s;
        QTest::newRow("capitals in a phrase")
            << u"CETTE ANNÉE Photos"_s << QStringList() << u"image"_s << u"thisYear"_s;
        QTest::newRow("hier inside a word")
            << u"fichier"_s << QStringList { u"fichier"_s } << QString() << QString();
        QTest::newRow("ce mois-ci before ce mois")
            << u"ce mois-ci factures"_s << QStringList { u"factures"_s } << QString()
            << u"thisMonth"_s;
        QTest::newRow("one phrase consumed only")
            << u"ce mois ce mois-ci"_s << QStringList { u"ce"_s, u"mois"_s } << QString()
            << u"thisMonth"_s;
        QTest::newRow("ce mois as whole words only")
            << u"ce moisson"_s << QStringList { u"ce"_s, u"moisson"_s } << QString() << QString();
        QTest::newRow("every occurrence removed")
            << u"hier réunion hier"_s << QStringList { u"reunion"_s } << QString()
            << u"yesterday"_s;
        QTest::newRow("hier twice shares a space")
            << u"hier hier"_s << QStringList { u"hier"_s } << QString() << u"yesterday"_s;
        QTest::newRow("hier three times")
            << u"hier hier hier"_s << QStringList { u"hier"_s } << QString() << u"yesterday"_s;
        QTest::newRow("phrase needs single spaces")
            << u"cette  semaine"_s << QStringList { u"cette"_s, u"semaine"_s } << QString()
            << QString();
        QTest::newRow("later phrase stays a term")
            << u"this week yesterday"_s << QStringList { u"yesterday"_s } << QString()
            << u"thisWeek"_s;
        QTest::newRow("runs of spaces")
            << u"  rapport    pdf  "_s << QStringList { u"rapport"_s } << u"pdf"_s << QString();
        QTest::newRow("tab joins words")
            << u"rapport\tpdf"_s << QStringList { u"rapport\tpdf"_s } << QString() << QString();
        QTest::newRow("tab is no phrase boundary")
            << u"hier\tmatin"_s << QStringList { u"hier\tmatin"_s } << QString() << QString();
        QTest::newRow("line break joins words")
            << u"a\nb c"_s << QStringList { u"a\nb"_s, u"c"_s } << QString() << QString();
        QTest::newRow("empty") << QString() << QStringList() << QString() << QString();
        QTest::newRow("spaces only") << u"   "_s << QStringList() << QString() << QString();
        QTest::newRow("everything")
            << u"Dossier Impôts cette année 2024"_s << QStringList { u"impots"_s, u"2024"_s }
            << u"folder"_s << u"thisYear"_s;
    }

    void parse()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, terms);
        QFETCH(QString, kind);
        QFETCH(QString, date);

        const ParsedQuery parsed = parseQuery(input);
        QCOMPARE(parsed.terms, terms);
        QCOMPARE(text(parsed.kind), kind);
        QCOMPARE(text(parsed.date), date);

        const ParsedQuery expected { terms, fromString<FileKind>(kind),
            fromString<DateFilter>(date) };
        QVERIFY(parsed == expected);
    }

    void flags_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("isEmpty");
        QTest::addColumn<bool>("hasFilters");

        QTest::newRow("date only") << u"aujourd’hui"_s << false << true;
        QTest::newRow("kind only") << u"pdf"_s << false << true;
        QTest::newRow("terms only") << u"rapport"_s << false << false;
        QTest::newRow("empty") << QString() << true << false;
        QTest::newRow("spaces") << u"    "_s << true << false;
    }

    void flags()
    {
        QFETCH(QString, input);
        QFETCH(bool, isEmpty);
        QFETCH(bool, hasFilters);

        const ParsedQuery parsed = parseQuery(input);
        QCOMPARE(parsed.isEmpty(), isEmpty);
        QCOMPARE(parsed.hasFilters(), hasFilters);
    }

    void equality()
    {
        const ParsedQuery base { { u"a"_s, u"b"_s }, FileKind::pdf, DateFilter::today };
        QVERIFY(base == (ParsedQuery { { u"a"_s, u"b"_s }, FileKind::pdf, DateFilter::today }));
        QVERIFY(!(base == (ParsedQuery { { u"b"_s, u"a"_s }, FileKind::pdf, DateFilter::today })));
        QVERIFY(
            !(base == (ParsedQuery { { u"a"_s, u"b"_s }, FileKind::image, DateFilter::today })));
        QVERIFY(!(base == (ParsedQuery { { u"a"_s, u"b"_s }, std::nullopt, DateFilter::today })));
        QVERIFY(
            !(base == (ParsedQuery { { u"a"_s, u"b"_s }, FileKind::pdf, DateFilter::yesterday })));
    }

    void fold_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("folded");

        QTest::newRow("ASCII only lowered")
            << u"Hello, World! 42 _-/"_s << u"hello, world! 42 _-/"_s;
        QTest::newRow("Écran") << u"Écran"_s << u"ecran"_s;
        QTest::newRow("French lower accents") << u"àâäçéèêëîïôöùûüÿ"_s << u"aaaceeeeiioouuuy"_s;
        QTest::newRow("French capital accents") << u"ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜŸ"_s << u"aaaceeeeiioouuuy"_s;
        QTest::newRow("dotted capital I") << u"İstanbul"_s << u"istanbul"_s;
        QTest::newRow("combining acute") << u"Cafe\u0301"_s << u"cafe"_s;
        QTest::newRow("two marks on one letter") << u"Vi\u1EC7t e\u0323\u0302"_s << u"viet e"_s;
        QTest::newRow("ligatures stay") << u"Œuvre, cœur, Æsop"_s << u"œuvre, cœur, æsop"_s;
        QTest::newRow("punctuation kept") << u"L’été : « oui » !"_s << u"l’ete : « oui » !"_s;
        QTest::newRow("spaces kept")
            << u"10\u00A0h\tà 12\u202Fh\n"_s << u"10\u00A0h\ta 12\u202Fh\n"_s;
        QTest::newRow("Greek") << u"Ἀθῆναι"_s << u"αθηναι"_s;
        QTest::newRow("Hangul recomposed") << u"한국어"_s << u"한국어"_s;
        QTest::newRow("emoji kept") << u"Café ☕"_s << u"cafe ☕"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void fold()
    {
        QFETCH(QString, input);
        QFETCH(QString, folded);

        QCOMPARE(::fold(input), folded);
        QCOMPARE(::fold(folded), folded);
    }

    // fold() takes shortcuts for Latin letters and for what has no case nor decomposition; each
    // must give what lowering, decomposing, dropping the marks and recomposing gives, alone and
    // between letters and marks.
    void foldShortcutsAgreeWithNormalisation()
    {
        const auto reference = [](const QString& text) {
            const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
            QString kept;
            for (QChar c : decomposed)
                if (c.category() != QChar::Mark_NonSpacing)
                    kept.append(c);
            return kept.normalized(QString::NormalizationForm_C);
        };
        QString all;
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const QString one(QChar { char16_t(c) });
            if (c < 0x0250 || (c >= 0x2000 && c < 0x2100))
                all += one;
            const QString mixed = u"É"_s + one + u"e\u0301"_s + one + u'a';
            if (::fold(one) != reference(one) || ::fold(mixed) != reference(mixed))
                QFAIL(qPrintable(u"U+%1"_s.arg(uint(c), 4, 16, QLatin1Char('0'))));
        }
        QCOMPARE(::fold(all), reference(all));
        // A letter outside the shortcuts sends the whole text through the general path.
        QCOMPARE(::fold(u"É’ Ἀ e\u0301"_s), reference(u"É’ Ἀ e\u0301"_s));
    }

    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<bool>("expected");

        const QString meeting = u"Réunion Équipe MARKETING"_s;
        QTest::newRow("folded terms")
            << meeting << QStringList { u"reunion"_s, u"equipe"_s } << true;
        QTest::newRow("substring, any order")
            << meeting << QStringList { u"keting"_s, u"union"_s } << true;
        QTest::newRow("no terms") << meeting << QStringList() << true;
        QTest::newRow("capital in a term") << meeting << QStringList { u"Reunion"_s } << false;
        QTest::newRow("accent in a term") << meeting << QStringList { u"réunion"_s } << false;
        QTest::newRow("one term missing")
            << meeting << QStringList { u"equipe"_s, u"ventes"_s } << false;
        QTest::newRow("empty text, no terms") << QString() << QStringList() << true;
        QTest::newRow("empty text, a term") << QString() << QStringList { u"a"_s } << false;
    }

    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, terms);
        QFETCH(bool, expected);

        QCOMPARE(::matches(text, terms), expected);
    }

    void fileKinds()
    {
        const QList<FileKind> kinds = allFileKinds();
        QCOMPARE(kinds.size(), 6);

        QStringList raws, labels;
        for (FileKind kind : kinds) {
            raws << toString(kind);
            labels << label(kind);
            QVERIFY(fromString<FileKind>(toString(kind)) == kind);
        }
        QCOMPARE(raws,
            (QStringList {
                u"pdf"_s, u"image"_s, u"video"_s, u"document"_s, u"spreadsheet"_s, u"folder"_s }));
        QCOMPARE(labels,
            (QStringList {
                u"PDF"_s, u"Image"_s, u"Vidéo"_s, u"Document"_s, u"Tableur"_s, u"Dossier"_s }));
        QVERIFY(!fromString<FileKind>(u"PDF"_s));
        QVERIFY(!fromString<FileKind>(u"photos"_s));

        QCOMPARE(contentTypes(FileKind::pdf), QStringList { u"com.adobe.pdf"_s });
        QCOMPARE(contentTypes(FileKind::image), QStringList { u"public.image"_s });
        QCOMPARE(contentTypes(FileKind::video), QStringList { u"public.movie"_s });
        QCOMPARE(contentTypes(FileKind::document),
            (QStringList { u"org.openxmlformats.wordprocessingml.document"_s,
                u"com.microsoft.word.doc"_s, u"com.apple.iwork.pages.sffpages"_s,
                u"public.rtf"_s }));
        QCOMPARE(contentTypes(FileKind::spreadsheet),
            (QStringList { u"org.openxmlformats.spreadsheetml.sheet"_s,
                u"com.microsoft.excel.xls"_s, u"com.apple.iwork.numbers.sffnumbers"_s,
                u"public.comma-separated-values-text"_s }));
        QCOMPARE(contentTypes(FileKind::folder), QStringList { u"public.folder"_s });
    }

    void dateFilters()
    {
        QStringList raws, labels;
        for (DateFilter filter : allDateFilters()) {
            raws << toString(filter);
            labels << label(filter);
            QVERIFY(fromString<DateFilter>(toString(filter)) == filter);
        }
        QCOMPARE(raws,
            (QStringList {
                u"today"_s, u"yesterday"_s, u"thisWeek"_s, u"thisMonth"_s, u"thisYear"_s }));
        QCOMPARE(labels,
            (QStringList {
                u"aujourd'hui"_s, u"hier"_s, u"cette semaine"_s, u"ce mois"_s, u"cette année"_s }));
        QVERIFY(!fromString<DateFilter>(u"thisweek"_s));
        QVERIFY(!fromString<DateFilter>(QString()));
    }

    void dateStart_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("firstWeekday");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("start");

        const QByteArray paris = "Europe/Paris";
        const int mon = Qt::Monday, sun = Qt::Sunday;
        // 30 March 2025: Paris goes from +01:00 to +02:00 at 02:00; 26 October 2025 back.
        QTest::newRow("today on the spring change")
            << paris << mon << u"today"_s << u"2025-03-30T12:00:00+02:00"_s
            << u"2025-03-30T00:00:00+01:00"_s;
        QTest::newRow("today from a UTC instant")
            << paris << mon << u"today"_s << u"2025-06-01T22:30:00Z"_s
            << u"2025-06-02T00:00:00+02:00"_s;
        QTest::newRow("yesterday, Monday 00:30, spring")
            << paris << mon << u"yesterday"_s << u"2025-03-31T00:30:00+02:00"_s
            << u"2025-03-30T00:00:00+01:00"_s;
        QTest::newRow("yesterday, Monday 00:30, autumn")
            << paris << mon << u"yesterday"_s << u"2025-10-27T00:30:00+01:00"_s
            << u"2025-10-26T00:00:00+02:00"_s;
        QTest::newRow("yesterday over a month end")
            << paris << mon << u"yesterday"_s << u"2025-03-01T08:00:00+01:00"_s
            << u"2025-02-28T00:00:00+01:00"_s;
        QTest::newRow("yesterday over a year end")
            << paris << mon << u"yesterday"_s << u"2025-01-01T00:10:00+01:00"_s
            << u"2024-12-31T00:00:00+01:00"_s;
        QTest::newRow("week from Monday, on the change")
            << paris << mon << u"thisWeek"_s << u"2025-03-30T12:00:00+02:00"_s
            << u"2025-03-24T00:00:00+01:00"_s;
        QTest::newRow("week from Sunday, on the change")
            << paris << sun << u"thisWeek"_s << u"2025-03-30T12:00:00+02:00"_s
            << u"2025-03-30T00:00:00+01:00"_s;
        QTest::newRow("week from Sunday, Saturday after")
            << paris << sun << u"thisWeek"_s << u"2025-04-05T23:59:00+02:00"_s
            << u"2025-03-30T00:00:00+01:00"_s;
        QTest::newRow("week from Monday, Monday 00:30")
            << paris << mon << u"thisWeek"_s << u"2025-03-31T00:30:00+02:00"_s
            << u"2025-03-31T00:00:00+02:00"_s;
        QTest::newRow("week from Monday, autumn")
            << paris << mon << u"thisWeek"_s << u"2025-10-29T09:00:00+01:00"_s
            << u"2025-10-27T00:00:00+01:00"_s;
        QTest::newRow("week from Sunday, autumn")
            << paris << sun << u"thisWeek"_s << u"2025-10-29T09:00:00+01:00"_s
            << u"2025-10-26T00:00:00+02:00"_s;
        QTest::newRow("week over a year end")
            << paris << mon << u"thisWeek"_s << u"2025-01-01T10:00:00+01:00"_s
            << u"2024-12-30T00:00:00+01:00"_s;
        QTest::newRow("month over the change")
            << paris << mon << u"thisMonth"_s << u"2025-03-31T10:00:00+02:00"_s
            << u"2025-03-01T00:00:00+01:00"_s;
        QTest::newRow("month from a UTC instant")
            << paris << mon << u"thisMonth"_s << u"2025-03-31T22:30:00Z"_s
            << u"2025-04-01T00:00:00+02:00"_s;
        QTest::newRow("year in summer")
            << paris << mon << u"thisYear"_s << u"2025-07-14T12:00:00+02:00"_s
            << u"2025-01-01T00:00:00+01:00"_s;
        QTest::newRow("year from a UTC instant")
            << paris << mon << u"thisYear"_s << u"2024-12-31T23:30:00Z"_s
            << u"2025-01-01T00:00:00+01:00"_s;
        // Santiago skipped midnight on 8 September 2024: that day began at 01:00.
        QTest::newRow("yesterday without a midnight")
            << QByteArray("America/Santiago") << mon << u"yesterday"_s
            << u"2024-09-09T00:30:00-03:00"_s << u"2024-09-08T01:00:00-03:00"_s;
    }

    void dateStart()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, firstWeekday);
        QFETCH(QString, filter);
        QFETCH(QString, now);
        QFETCH(QString, start);

        const QTimeZone timeZone(zone);
        QVERIFY(timeZone.isValid());
        const Calendar calendar { timeZone, Qt::DayOfWeek(firstWeekday) };
        const std::optional<DateFilter> dateFilter = fromString<DateFilter>(filter);
        QVERIFY(dateFilter);

        const QDateTime begin = ::start(*dateFilter, instant(now), calendar);
        QCOMPARE(begin, instant(start));
    }
};

TAVIO_TEST(QueryTest)
#include "QueryTest.moc"
