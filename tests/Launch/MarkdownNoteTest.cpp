#include "Launch/MarkdownNote.h"
#include "Base/Text.h"
#include "support/TempEnv.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

class MarkdownNoteTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void title_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");

        QTest::newRow("heading marks and spaces") << u"\n\n## Courses  \nlait"_s << u"Courses"_s;
        QTest::newRow("only marks: empty, next lines not read") << u"  ###\t\nSuite"_s << QString();
        QTest::newRow("mixed marks") << u"# # #Titre # fin"_s << u"Titre # fin"_s;
        QTest::newRow("tab kept after marks") << u"#\tx"_s << u"\tx"_s;
        QTest::newRow("other line breaks")
            << u"\u2028\r\nPremière\u2029Deuxième"_s << u"Première"_s;
        QTest::newRow("blank lines") << u" \t \n\v\f"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("80 characters")
            << u"é"_s.repeated(79) + u"👍🏽x"_s << u"é"_s.repeated(79) + u"👍🏽"_s;
    }

    void title()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QCOMPARE(MarkdownNote::title(text), title);
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");

        QTest::newRow("plain") << u"Courses"_s << u"2025-03-05 Courses.md"_s;
        QTest::newRow("hash and colon") << u"C#: notes"_s << u"2025-03-05 C notes.md"_s;
        QTest::newRow("slash and question mark") << u"a/b: c?"_s << u"2025-03-05 a b c.md"_s;
        QTest::newRow("all ten characters")
            << u"1/2\\3:4*5?6\"7<8>9|0#"_s << u"2025-03-05 1 2 3 4 5 6 7 8 9 0.md"_s;
        QTest::newRow("controls and breaks")
            << u"a\u0007b\u2028c\td\u00a0e"_s << u"2025-03-05 a b c d e.md"_s;
        QTest::newRow("leading dots") << u"...brouillon"_s << u"2025-03-05 brouillon.md"_s;
        QTest::newRow("only dots") << u"..."_s << u"2025-03-05 Note.md"_s;
        QTest::newRow("empty") << QString() << u"2025-03-05 Note.md"_s;
        QTest::newRow("only forbidden") << u"///"_s << u"2025-03-05 Note.md"_s;
        QTest::newRow("cut at 80, space trimmed") << u"a"_s.repeated(79)
                + u" suite"_s << u"2025-03-05 "_s + u"a"_s.repeated(79) + u".md"_s;
    }

    void fileName()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        const QDateTime date(QDate(2025, 3, 5), QTime(23, 30), QTimeZone("Europe/Paris"));
        QCOMPARE(MarkdownNote::fileName(title, date, QTimeZone("Europe/Paris")), name);
    }

    void fileNameDateInZone()
    {
        // 23:30 in Paris is already the next day in Tokyo.
        const QDateTime date(QDate(2025, 3, 5), QTime(23, 30), QTimeZone("Europe/Paris"));
        QCOMPARE(
            MarkdownNote::fileName(u"x"_s, date, QTimeZone("Asia/Tokyo")), u"2025-03-06 x.md"_s);
    }

    // 80 family emoji are 2,000 bytes: the name must still fit the file system, cut between
    // characters, and be creatable.
    void fileNameFitsTheFileSystem()
    {
        const QString family = u"👨‍👩‍👧‍👦"_s; // 25 bytes, one character
        const QDateTime date(QDate(2025, 3, 5), QTime(12, 0), QTimeZone("Europe/Paris"));
        const QString name
            = MarkdownNote::fileName(family.repeated(80), date, QTimeZone("Europe/Paris"));
        QVERIFY(name.toUtf8().size() <= 255);
        QCOMPARE(name, u"2025-03-05 "_s + family.repeated(9) + u".md"_s);

        TempEnv env;
        QFile file(QDir(env.root()).filePath(name));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));

        // The numbered form keeps within the limit too.
        const QString next = MarkdownNote::freeURL(env.root(), name);
        QVERIFY(next.endsWith(u" 2.md"_s));
        QVERIFY(QFileInfo(next).fileName().toUtf8().size() <= 255);
        QFile second(next);
        QVERIFY2(second.open(QIODevice::WriteOnly), qPrintable(second.errorString()));

        // Accented letters are two bytes: 80 of them fit.
        const QString accents
            = MarkdownNote::fileName(u"é"_s.repeated(100), date, QTimeZone("Europe/Paris"));
        QCOMPARE(accents, u"2025-03-05 "_s + u"é"_s.repeated(80) + u".md"_s);
    }

    void content_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");

        QTest::newRow("title and body") << u"Courses"_s << u"lait"_s << u"# Courses\n\nlait\n"_s;
        QTest::newRow("title not cleaned")
            << u"## Courses"_s << u"lait"_s << u"# ## Courses\n\nlait\n"_s;
        QTest::newRow("body with its heading") << u"Notes"_s << u"# Réunion"_s << u"# Réunion\n"_s;
        QTest::newRow("empty body") << u" Idée \n"_s << u" \n\t"_s << u"# Idée\n"_s;
        QTest::newRow("trimmed") << u"T"_s << u"\n\n  a\nb  \n\n"_s << u"# T\n\na\nb\n"_s;
    }

    void content()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, text);
        QCOMPARE(MarkdownNote::content(title, body), text);
    }

    void freeURL()
    {
        const QSet<QString> taken { u"/n/Idées.md"_s, u"/n/Idées 2.md"_s, u"/n/plan.txt"_s };
        const auto exists = [&](const QString& path) { return taken.contains(path); };
        QCOMPARE(MarkdownNote::freeURL(u"/n"_s, u"Idées.md"_s, exists), u"/n/Idées 3.md"_s);
        QCOMPARE(MarkdownNote::freeURL(u"/n"_s, u"plan.txt"_s, exists), u"/n/plan 2.md"_s);
        QCOMPARE(MarkdownNote::freeURL(u"/n"_s, u"Autre.md"_s, exists), u"/n/Autre.md"_s);

        // By default a file, a folder or a dangling link takes the place.
        TempEnv env;
        const QString dir = env.root();
        QVERIFY(env.writeFile(u"a.md"_s, "x"));
        QVERIFY(QDir(dir).mkdir(u"a 2.md"_s));
        QVERIFY(QFile::link(dir + u"/nowhere"_s, dir + u"/a 3.md"_s));
        QCOMPARE(MarkdownNote::freeURL(dir, u"a.md"_s), dir + u"/a 4.md"_s);
    }
};

TAVIO_TEST(MarkdownNoteTest)
#include "MarkdownNoteTest.moc"
