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
        QTest::newRow("label with bars") << u"9|2560|a|b"_s << true << 9u << 2560u << u"a|b"_s;
        QTest::newRow("bar label") << u"9|0||"_s << true << 9u << 0u << u"|"_s;
        QTest::newRow("largest") << u"4294967295|0|X"_s << true << 4294967295u << 0u << u"X"_s;
        QTest::newRow("too large") << u"4294967296|0|X"_s << false << 0u << 0u << QString();
        QTest::newRow("minus") << u"-1|0|X"_s << false << 0u << 0u << QString();
        QTest::newRow("space") << u" 49|2048|Espace"_s << false << 0u << 0u << QString();
        QTest::newRow("empty code") << u"|2048|Espace"_s << false << 0u << 0u << QString();
        QTest::newRow("empty label") << u"49|2048|"_s << false << 0u << 0u << QString();
        QTest::newRow("empty modifiers") << u"49||Espace"_s << false << 0u << 0u << QString();
        QTest::newRow("two fields") << u"49|2048"_s << false << 0u << 0u << QString();
        QTest::newRow("letter code") << u"x|2048|V"_s << false << 0u << 0u << QString();
        QTest::newRow("empty") << QString() << false << 0u << 0u << QString();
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
        QCOMPARE((Shortcut { 96, 0, u"F5"_s }).display(), u"F5"_s);
        QCOMPARE(
            (Shortcut { 40, Shortcut::cmd | Shortcut::shift, u"K"_s }).display(), u"Maj+Super+K"_s);
    }

    void isUsable_data()
    {
        QTest::addColumn<uint>("keyCode");
        QTest::addColumn<uint>("modifiers");
        QTest::addColumn<bool>("usable");

        QTest::newRow("shift A") << 0u << uint(Shortcut::shift) << false;
        QTest::newRow("A alone") << 0u << 0u << false;
        QTest::newRow("space alone") << 49u << 0u << false;
        QTest::newRow("F13 alone") << 105u << 0u << true;
        QTest::newRow("F1 alone") << 122u << 0u << true;
        QTest::newRow("F20 with shift") << 90u << uint(Shortcut::shift) << true;
        QTest::newRow("alt space") << 49u << uint(Shortcut::option) << true;
        QTest::newRow("ctrl shift A") << 0u << uint(Shortcut::control | Shortcut::shift) << true;
        QTest::newRow("super A") << 0u << uint(Shortcut::cmd) << true;
        // Bits that are no modifier of ours count for nothing.
        QTest::newRow("caps lock bit") << 0u << 0x400u << false;
    }

    void isUsable()
    {
        QFETCH(uint, keyCode);
        QFETCH(uint, modifiers);
        QFETCH(bool, usable);
        QCOMPARE((Shortcut { keyCode, modifiers, u"X"_s }).isUsable(), usable);
    }

    void functionKeys()
    {
        QCOMPARE(Shortcut::functionKeys.size(), size_t(20));
        // F1 to F12 carry their names; F13 to F20 are named by what they type.
        for (size_t i = 0; i < Shortcut::functionKeys.size(); ++i)
            QCOMPARE(Shortcut::keyLabel(Shortcut::functionKeys[i], u"x"_s),
                i < 12 ? u"F%1"_s.arg(i + 1) : u"X"_s);
    }

    void label_data()
    {
        QTest::addColumn<uint>("keyCode");
        QTest::addColumn<std::optional<QString>>("characters");
        QTest::addColumn<QString>("label");

        QTest::newRow("space") << 49u << std::optional(u" "_s) << u"Espace"_s;
        QTest::newRow("return") << 36u << std::optional(u"\r"_s) << u"↩"_s;
        QTest::newRow("keypad enter") << 76u << std::optional(u"\x03"_s) << u"↩"_s;
        QTest::newRow("tab") << 48u << std::optional<QString>() << u"⇥"_s;
        QTest::newRow("backspace") << 51u << std::optional<QString>() << u"⌫"_s;
        QTest::newRow("forward delete") << 117u << std::optional<QString>() << u"⌦"_s;
        QTest::newRow("left") << 123u << std::optional<QString>() << u"←"_s;
        QTest::newRow("right") << 124u << std::optional<QString>() << u"→"_s;
        QTest::newRow("down") << 125u << std::optional<QString>() << u"↓"_s;
        QTest::newRow("up") << 126u << std::optional<QString>() << u"↑"_s;
        QTest::newRow("home") << 115u << std::optional<QString>() << u"↖"_s;
        QTest::newRow("end") << 119u << std::optional<QString>() << u"↘"_s;
        QTest::newRow("page up") << 116u << std::optional<QString>() << u"⇞"_s;
        QTest::newRow("page down") << 121u << std::optional<QString>() << u"⇟"_s;
        QTest::newRow("F12") << 111u << std::optional<QString>() << u"F12"_s;
        QTest::newRow("trimmed and upper-cased") << 0u << std::optional(u" a\n"_s) << u"A"_s;
        QTest::newRow("accented") << 41u << std::optional(u"é"_s) << u"É"_s;
        QTest::newRow("no characters") << 0u << std::optional<QString>() << u"#0"_s;
        QTest::newRow("only blanks") << 50u << std::optional(u" \t\n"_s) << u"#50"_s;
        QTest::newRow("F13 by its characters") << 105u << std::optional(u"f13"_s) << u"F13"_s;
    }

    void label()
    {
        QFETCH(uint, keyCode);
        QFETCH(std::optional<QString>, characters);
        QFETCH(QString, label);
        QCOMPARE(Shortcut::keyLabel(keyCode, characters), label);
    }
};

TAVIO_TEST(ShortcutTest)
#include "ShortcutTest.moc"
