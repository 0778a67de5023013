#include "Time/Category.h"
#include "Base/Failure.h"
#include "Time/Session.h"
#include "Time/ThemeStore.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

Segment segment(const QString& app, const QString& title = {}, const QString& document = {})
{
    const QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());
    Segment s { app, std::nullopt, std::nullopt, start, start.addSecs(60) };
    if (!title.isNull())
        s.title = title;
    if (!document.isNull())
        s.document = document;
    return s;
}

} // namespace

class CategoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void category_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("title"); // null: no title
        QTest::addColumn<QString>("expected");

        QTest::newRow("browser on gmail")
            << u"Google Chrome"_s << u"Boîte de réception - Gmail"_s << u"communication"_s;
        QTest::newRow("browser on github")
            << u"Google Chrome"_s << u"Pull requests · GitHub"_s << u"dev"_s;
        QTest::newRow("browser without title") << u"Google Chrome"_s << QString() << u"web"_s;
        QTest::newRow("browser on news") << u"Google Chrome"_s << u"Le Monde"_s << u"web"_s;
        QTest::newRow("browser on figma") << u"Firefox"_s << u"Maquette – Figma"_s << u"design"_s;
        QTest::newRow("browser on google docs")
            << u"Arc"_s << u"Compte rendu - Google Docs"_s << u"documents"_s;
        QTest::newRow("browser rows in order")
            << u"Safari"_s << u"Notion – Slack"_s << u"communication"_s;
        QTest::newRow("folded app name") << u"Aperçu"_s << QString() << u"documents"_s;
        QTest::newRow("keyword with a space") << u"Sequel Ace"_s << QString() << u"dev"_s;
        QTest::newRow("after effects") << u"Adobe After Effects 2024"_s << QString() << u"design"_s;
        QTest::newRow("xcode by its own keyword") << u"Xcode"_s << QString() << u"dev"_s;
        QTest::newRow("code is a whole word") << u"Visual Studio Code"_s << QString() << u"dev"_s;
        QTest::newRow("mail is a whole word") << u"Gmail Desktop"_s << QString() << u"other"_s;
        QTest::newRow("words split on dots") << u"zoom.us"_s << QString() << u"communication"_s;
        QTest::newRow("earlier row wins") << u"Notion Mail"_s << QString() << u"communication"_s;
        QTest::newRow("unknown app ignores title") << u"Calculator"_s << u"GitHub"_s << u"other"_s;
        QTest::newRow("capitals") << u"ITERM2"_s << QString() << u"dev"_s;
    }

    void category()
    {
        QFETCH(QString, app);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(toString(::category(segment(app, title))), expected);
    }

    void categoryValues()
    {
        QStringList labels;
        for (Category c : allCategories()) {
            labels.append(label(c));
            QVERIFY(fromString<Category>(toString(c)) == c);
        }
        QCOMPARE(labels,
            (QStringList {
                u"Dev"_s, u"Design"_s, u"Web"_s, u"Communication"_s, u"Documents"_s, u"Autre"_s }));
        QVERIFY(!fromString<Category>(u"Dev"_s));
    }

    void theme_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("expected"); // null: no theme

        QTest::newRow("first rule wins")
            << u"Aperçu"_s << QString() << u"/devis client.pdf"_s << u"A"_s;
        QTest::newRow("second rule") << u"Mail"_s << u"Client Dupont"_s << QString() << u"B"_s;
        QTest::newRow("keyword folded")
            << u"Safari"_s << u"Veille securite CVE"_s << QString() << u"Sécu"_s;
        QTest::newRow("app name searched") << u"Devis Maker"_s << QString() << QString() << u"A"_s;
        QTest::newRow("editor project")
            << u"Cursor"_s << u"notes.md — site-vitrine"_s << QString() << u"site-vitrine"_s;
        QTest::newRow("editor last part trimmed")
            << u"Code"_s << u"a — b — \tnotch-app "_s << QString() << u"notch-app"_s;
        QTest::newRow("editor empty last part")
            << u"Code"_s << u"README.md — "_s << QString() << u""_s;
        QTest::newRow("editor without separator")
            << u"Cursor"_s << u"Welcome"_s << QString() << QString();
        QTest::newRow("editor without title") << u"Cursor"_s << QString() << QString() << QString();
        QTest::newRow("xcode is no editor")
            << u"Xcode"_s << u"main.swift — Tavio2"_s << QString() << QString();
        QTest::newRow("no match") << u"Safari"_s << u"Le Monde"_s << QString() << QString();
    }

    void theme()
    {
        QFETCH(QString, app);
        QFETCH(QString, title);
        QFETCH(QString, document);
        QFETCH(QString, expected);
        const QList<ThemeRule> rules {
            { u"A"_s, { u""_s, u"devis"_s } },
            { u"B"_s, { u"client"_s } },
            { u"Sécu"_s, { u"Sécurité"_s } },
        };
        const auto found = ::theme(segment(app, title, document), rules);
        QCOMPARE(found.has_value(), !expected.isNull());
        if (found)
            QCOMPARE(*found, expected);
    }

    void changedRulesAreNotAnsweredFromMemory()
    {
        const Segment mail = segment(u"Mail"_s, u"Devis Ternavia"_s);
        const QList<ThemeRule> first { { u"Devis"_s, { u"devis"_s } } };
        QList<ThemeRule> second { { u"Client"_s, { u"ternavia"_s } } };
        QCOMPARE(::theme(mail, first), std::optional<QString>(u"Devis"_s));
        QCOMPARE(::theme(mail, second), std::optional<QString>(u"Client"_s));
        const ThemeMatcher older(first);
        QCOMPARE(::theme(mail, second), std::optional<QString>(u"Client"_s));
        QCOMPARE(older.theme(mail), std::optional<QString>(u"Devis"_s));
        second[0].keywords = { u"autre"_s };
        QCOMPARE(::theme(mail, second), std::nullopt);
        QCOMPARE(older.theme(mail), std::optional<QString>(u"Devis"_s));
    }

    void emptyKeywordNeverMatches()
    {
        QVERIFY(!::theme(segment(u"Safari"_s, u"x"_s), { { u"Vide"_s, { u""_s, u"\u0301"_s } } }));
    }

    void cleanTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hyphen") << u"Devis 42 - Pages"_s << u"Devis 42"_s;
        QTest::newRow("em dash") << u"Rapport — Pages"_s << u"Rapport"_s;
        QTest::newRow("en dash") << u"Rapport – Pages"_s << u"Rapport"_s;
        QTest::newRow("case kept") << u"Rapport - pages"_s << u"Rapport - pages"_s;
        QTest::newRow("not at the end") << u"Pages - Rapport"_s << u"Pages - Rapport"_s;
        QTest::newRow("three endings in turn") << u"X – Pages — Pages - Pages"_s << u"X"_s;
    }

    void cleanTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(::cleanTitle(title, u"Pages"_s), expected);
    }

    void themeStoreWritesDefaultsOnAFreshFolder()
    {
        TempEnv env;
        const ThemeStore store = ThemeStore::standard();
        QCOMPARE(store.path(), env.support() + u"/Tavio/themes.json"_s);
        QCOMPARE(store.loadStrict(), QList<ThemeRule>());
        QVERIFY(!QFile::exists(store.path()));

        QCOMPARE(store.load(), ThemeStore::defaultThemes());
        QCOMPARE(ThemeStore::defaultThemes().size(), 4);
        QCOMPARE(store.loadStrict(), ThemeStore::defaultThemes());
        QCOMPARE(TestFiles::mode(env.support() + u"/Tavio"_s), 0700);
        QVERIFY(TestFiles::contents(store.path()).contains("\n  {\n    \"name\": \"Ternavia\""));
    }

    void themeStoreSaveCleans()
    {
        TempEnv env;
        const ThemeStore store(env.path(u"t/themes.json"_s));
        store.save({ { u"  Client X\t"_s, { u" x "_s, u""_s, u"\t"_s, u"y"_s } },
            { u"   "_s, { u"z"_s } }, { u"Vide"_s, {} }, { u"a/b"_s, { u"https://x/"_s } } });
        const QList<ThemeRule> expected { { u"Client X"_s, { u"x"_s, u"y"_s } }, { u"Vide"_s, {} },
            { u"a/b"_s, { u"https://x/"_s } } };
        QCOMPARE(store.loadStrict(), expected);
        QVERIFY(TestFiles::contents(store.path()).contains("\"https://x/\""));
    }

    void unreadableThemesAreNeverOverwritten_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("invalid JSON") << QByteArray("[{\"name\": \"A\", ");
        QTest::newRow("object without keywords") << QByteArray("[{\"name\": \"A\"}]");
        QTest::newRow("not a list") << QByteArray("{\"name\": \"A\", \"keywords\": []}");
        QTest::newRow("keyword not a text") << QByteArray("[{\"name\": \"A\", \"keywords\": [1]}]");
    }

    void unreadableThemesAreNeverOverwritten()
    {
        QFETCH(QByteArray, bytes);
        TempEnv env;
        const ThemeStore store(env.path(u"themes.json"_s));
        TestFiles::put(store.path(), bytes);

        QCOMPARE(store.load(), QList<ThemeRule>());
        QVERIFY_THROWS_EXCEPTION(Failure, store.loadStrict());
        try {
            store.save(ThemeStore::defaultThemes());
            QFAIL("save over an unreadable file");
        } catch (const Failure& failure) {
            QVERIFY(failure.description().startsWith(
                u"themes.json est illisible : rien n'a été modifié"_s));
        }
        QCOMPARE(TestFiles::contents(store.path()), bytes);
    }
};

TAVIO_TEST(CategoryTest)
#include "CategoryTest.moc"
