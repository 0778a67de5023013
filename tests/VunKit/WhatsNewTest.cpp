#include "VunKit/WhatsNew.h"

#include "Fixtures.h"

#include "Base/Defaults.h"
#include "support/TempEnv.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QList<WhatsNew::Run>)

class WhatsNewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesFixture()
    {
        const QList<ChangelogEntry> entries = WhatsNew::parse(vunKitFixture(u"CHANGELOG.md"_s));
        const QList<ChangelogEntry> expected {
            { u"1.5.0"_s, u"Barre de **notes**"_s,
                { u"Nouvelle barre de notes qui continue sur une seconde ligne."_s,
                    u"Point indenté avec code et la note. + une ligne en plus rejoint le point précédent"_s,
                    u" Deux espaces après le signe."_s } },
            { u"1.4.0"_s, std::nullopt, { u"Correction du compteur."_s } },
            { u"1.2.3"_s, std::nullopt, {} },
            { u"1.2.0"_s, std::nullopt, { u"Première version publique."_s } },
        };
        QCOMPARE(entries.size(), expected.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i].version, expected[i].version);
            QCOMPARE(entries[i].title, expected[i].title);
            QCOMPARE(entries[i].bullets, expected[i].bullets);
        }
    }

    void headers_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("version"); // empty: no entry
        QTest::addColumn<QString>("title"); // "<none>": no title
        QTest::newRow("em dash title")
            << u"## 1.4.0 — Barre de notes"_s << u"1.4.0"_s << u"Barre de notes"_s;
        QTest::newRow("hyphen is no separator")
            << u"## [1.4.0] - 2025-03-01"_s << u"1.4.0"_s << u"<none>"_s;
        QTest::newRow("en dash is no separator") << u"## 1.4.0 – x"_s << u"1.4.0"_s << u"<none>"_s;
        QTest::newRow("version inside")
            << u"## Version 2.10.3 (bêta)"_s << u"2.10.3"_s << u"<none>"_s;
        QTest::newRow("title cleaned")
            << u"  ## 1.0 — `Code` et [lien](x://y)  "_s << u"1.0"_s << u"Code et lien"_s;
        QTest::newRow("empty cleaned title") << u"## 1.0 — ``"_s << u"1.0"_s << u"<none>"_s;
        QTest::newRow("no dot") << u"## 3"_s << QString() << QString();
        QTest::newRow("no version") << u"## Prochaine version"_s << QString() << QString();
        QTest::newRow("not a header") << u"##1.0"_s << QString() << QString();
        QTest::newRow("sub-header") << u"### 1.0"_s << QString() << QString();
    }
    void headers()
    {
        QFETCH(QString, header);
        QFETCH(QString, version);
        QFETCH(QString, title);
        const QList<ChangelogEntry> entries = WhatsNew::parse(header + u"\n- point"_s);
        if (version.isEmpty()) {
            QVERIFY(entries.isEmpty());
            return;
        }
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].version, version);
        QCOMPARE(entries[0].title.value_or(u"<none>"_s), title);
        QCOMPARE(entries[0].bullets, QStringList { u"point"_s });
    }

    void carriageReturns()
    {
        const QList<ChangelogEntry> entries
            = WhatsNew::parse(vunKitFixture(u"CHANGELOG-crlf.md"_s));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].title, std::optional(u"Fenêtres"_s));
        QCOMPARE(entries[0].bullets, QStringList { u"Premier point suite"_s });
        // Other newline characters split lines too.
        QCOMPARE(WhatsNew::parse(u"## 1.0\u2028- a\u2029- b"_s).value(0).bullets,
            (QStringList { u"a"_s, u"b"_s }));
    }

    void isNewer_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("newer");
        QTest::newRow("1.10 > 1.9") << u"1.10"_s << u"1.9"_s << true;
        QTest::newRow("1.9 < 1.10") << u"1.9"_s << u"1.10"_s << false;
        QTest::newRow("2 > 1.9.9") << u"2"_s << u"1.9.9"_s << true;
        QTest::newRow("1.2 = 1.2.0") << u"1.2"_s << u"1.2.0"_s << false;
        QTest::newRow("1.2.0 = 1.2") << u"1.2.0"_s << u"1.2"_s << false;
        QTest::newRow("beta part is 0") << u"1.2.3-beta"_s << u"1.2.2"_s << false;
        QTest::newRow("empty parts dropped") << u"1..3"_s << u"1.2"_s << true;
        QTest::newRow("leading space is 0") << u"1. 3"_s << u"1.2"_s << false;
        QTest::newRow("sign accepted") << u"1.+3"_s << u"1.2"_s << true;
        QTest::newRow("overflow is 0") << u"1.99999999999999999999"_s << u"1.1"_s << false;
        QTest::newRow("equal") << u"4.0.1"_s << u"4.0.1"_s << false;
    }
    void isNewer()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, newer);
        QCOMPARE(WhatsNew::isNewer(a, b), newer);
    }

    void pending()
    {
        TempEnv env;
        const QString changelog = vunKitFixture(u"CHANGELOG.md"_s);
        const auto versions = [](const QList<ChangelogEntry>& entries) {
            QStringList out;
            for (const auto& entry : entries)
                out.append(entry.version);
            return out;
        };

        // A new user: nothing, but the version is recorded.
        Defaults store(env.path(u"defaults.json"_s));
        Defaults& defaults = store;
        QCOMPARE(versions(WhatsNew::pending(u"1.4.0"_s, changelog, defaults, store.path())),
            QStringList());
        QCOMPARE(store.string(WhatsNew::lastSeenKey), std::optional(u"1.4.0"_s));
        // Same version again: nothing.
        QCOMPARE(versions(WhatsNew::pending(u"1.4.0"_s, changelog, defaults, store.path())),
            QStringList());

        // Seen 1.2.0, running 1.4.0: everything above 1.2.0, 1.5.0 included.
        store.set(WhatsNew::lastSeenKey, u"1.2.0"_s);
        QCOMPARE(versions(WhatsNew::pending(u"1.4.0"_s, changelog, defaults, store.path())),
            (QStringList { u"1.5.0"_s, u"1.4.0"_s, u"1.2.3"_s }));
        QCOMPARE(store.string(WhatsNew::lastSeenKey), std::optional(u"1.4.0"_s));

        // An existing user of a version before this check: no last seen version, but settings.
        store.remove(WhatsNew::lastSeenKey);
        store.set(u"welcome.since"_s, QDateTime::currentDateTimeUtc());
        QCOMPARE(WhatsNew::pending(u"1.5.0"_s, changelog, defaults, store.path()).size(), 4);
        store.remove(WhatsNew::lastSeenKey);
        QCOMPARE(WhatsNew::pending(u"1.5.0"_s, changelog, defaults, std::nullopt).size(), 0);

        // An empty or missing domain file is no existing user.
        Defaults fresh(env.path(u"fresh.json"_s));
        Defaults& freshDefaults = fresh;
        TestFiles::put(env.path(u"empty.json"_s), "{}");
        QCOMPARE(WhatsNew::pending(u"1.5.0"_s, changelog, freshDefaults, env.path(u"empty.json"_s))
                     .size(),
            0);
        fresh.remove(WhatsNew::lastSeenKey);
        QCOMPARE(WhatsNew::pending(u"1.5.0"_s, changelog, freshDefaults, env.path(u"none.json"_s))
                     .size(),
            0);
    }

    void styled_data()
    {
        using Runs = QList<WhatsNew::Run>;
        QTest::addColumn<QString>("text");
        QTest::addColumn<Runs>("runs");
        QTest::newRow("one strong word")
            << u"a **b** c"_s << Runs { { u"a "_s, false }, { u"b"_s, true }, { u" c"_s, false } };
        QTest::newRow("unbalanced")
            << u"a **b c"_s << Runs { { u"a "_s, false }, { u"b c"_s, true } };
        QTest::newRow("plain") << u"abc"_s << Runs { { u"abc"_s, false } };
        QTest::newRow("leading") << u"**x**y"_s << Runs { { u"x"_s, true }, { u"y"_s, false } };
    }
    void styled()
    {
        using Runs = QList<WhatsNew::Run>;
        QFETCH(QString, text);
        QFETCH(Runs, runs);
        QVERIFY(WhatsNew::styled(text) == runs);
    }
};

TAVIO_TEST(WhatsNewTest)
#include "WhatsNewTest.moc"
