#include "Assistant/Shortcut.h"

#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class ShortcutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedForm_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("keyCode");
        QTest::addColumn<uint>("modifiers");
        QTest::addColumn<QString>("label");

        QTest::newRow("launcher") << u"49|2048|Espace"_s << true << 49u << 2048u << u"Espace"_s;
        QTest::newRow("plus sign") << u"+9|+2560|V"_s << true << 9u << 2560u << u"V"_s;
        QTest::newRow("label with bars") << u"1|0|a|b"_s << true << 1u << 0u << u"a|b"_s;
        QTest::newRow("largest") << u"4294967295|0|X"_s << true << 4294967295u << 0u << u"X"_s;
        QTest::newRow("too large") << u"4294967296|0|X"_s << false << 0u << 0u << QString();
        QTest::newRow("minus") << u"-1|0|X"_s << false << 0u << 0u << QString();
        QTest::newRow("space") << u" 49|2048|Espace"_s << false << 0u << 0u << QString();
        QTest::newRow("empty code") << u"|2048|Espace"_s << false << 0u << 0u << QString();
        QTest::newRow("empty label") << u"49|2048|"_s << false << 0u << 0u << QString();
        QTest::newRow("two fields") << u"49|2048"_s << false << 0u << 0u << QString();
        QTest::newRow("arabic digits") << u"٤٩|2048|X"_s << false << 0u << 0u << QString();
    }

    void storedForm()
    {
        QFETCH(QString, stored);
        QFETCH(bool, valid);
        const std::optional<Shortcut> shortcut = Shortcut::fromStored(stored);
        QCOMPARE(shortcut.has_value(), valid);
        if (!valid)
            return;
        QFETCH(uint, keyCode);
        QFETCH(uint, modifiers);
        QFETCH(QString, label);
        QCOMPARE(shortcut->keyCode, keyCode);
        QCOMPARE(shortcut->modifiers, modifiers);
        QCOMPARE(shortcut->label, label);
        QCOMPARE(Shortcut::fromStored(shortcut->stored()), shortcut);
    }

    void display()
    {
        QCOMPARE(Shortcut::launcher().display(), u"Alt+Espace"_s);
        QCOMPARE(Shortcut::voice().display(), u"Alt+Maj+Espace"_s);
        QCOMPARE(Shortcut::clipboard().display(), u"Alt+Maj+V"_s);
        QCOMPARE(Shortcut::launcher().stored(), u"49|2048|Espace"_s);
        const Shortcut all { 3,
            Shortcut::cmd | Shortcut::shift | Shortcut::option | Shortcut::control, u"F"_s };
        QCOMPARE(all.display(), u"Ctrl+Alt+Maj+Super+F"_s);
        QCOMPARE((Shortcut { 122, 0, u"F1"_s }).display(), u"F1"_s);
    }
};

TAVIO_TEST(ShortcutTest)
#include "ShortcutTest.moc"
