/*
 * Hands key presses straight to model.handle() and checks what the launcher does with them. The
 * main table names a starting state, a key and the whole state expected afterwards, written as one
 * short line. The value returned by handle() matters as much: false leaves the key to the field
 * that has the focus. The other tests follow Return and Escape further, into opened links, form
 * messages and a voice that is speaking.
 */
#include "LauncherFixtures.h"
#include "LauncherRig.h"

#include "Tavio/Voice/Voice.h"
#include "support/FakeAudioCapture.h"
#include "support/FakeAudioOut.h"
#include "support/FakeRecognizer.h"
#include "support/FakeSpeechEngineHost.h"
#include "support/FakeSystemVoice.h"
#include "support/TestMain.h"

#include <QKeyEvent>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace LauncherFixtures;

namespace {

// Gives the names used in the table's "after" column. There is no default case, so a compiler can
// warn about a mode added without a name; the last return only serves values outside the
// enumeration.
QString modeName(LauncherMode mode)
{
    switch (mode) {
    case LauncherMode::search:
        return u"search"_s;
    case LauncherMode::ask:
        return u"ask"_s;
    case LauncherMode::argument:
        return u"argument"_s;
    case LauncherMode::confirmScript:
        return u"confirmScript"_s;
    case LauncherMode::newLink:
        return u"newLink"_s;
    case LauncherMode::newReminder:
        return u"newReminder"_s;
    case LauncherMode::clipboard:
        return u"clipboard"_s;
    case LauncherMode::bookmarks:
        return u"bookmarks"_s;
    }
    return {};
}

// The tests pass no text, so what they check rests on the key code and the modifiers alone.
QKeyEvent press(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, text);
}

} // namespace

class LauncherKeysTest : public QObject {
    Q_OBJECT

    LauncherModel& made(LauncherRig& rig) { return rig.makeSearching(links); }

private Q_SLOTS:
    void keys_data()
    {
        // A word that keys() turns into a state: "list" is the fresh search, "last" its bottom row
        // and "nothing" a query that matches no row. A leading "claude " switches the chat's
        // backend first.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("consumed");
        // What follows: the mode, the query, the selection ("last" for the last row), whether
        // the panel closed, and the chat's backend.
        QTest::addColumn<QString>("after");
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        // Reads as search mode, query "zzqx", selection 0, panel open, local backend; "-" stands
        // for an empty query. Return is consumed even though there is no row to run.
        QTest::newRow("Return with no rows")
            << u"nothing"_s << int(Qt::Key_Return) << 0 << true << u"search zzqx 0 open local"_s;
        QTest::newRow("Return in ask")
            << u"ask"_s << int(Qt::Key_Enter) << 0 << true << u"ask - 0 open local"_s;
        QTest::newRow("Down") << u"list"_s << int(Qt::Key_Down) << 0 << true
                              << u"search - 1 open local"_s;
        // The selection does not wrap round. At either end the arrow is consumed but stays where
        // it is.
        QTest::newRow("Down on the last row")
            << u"last"_s << int(Qt::Key_Down) << 0 << true << u"search - last open local"_s;
        QTest::newRow("Up on the first row")
            << u"list"_s << int(Qt::Key_Up) << 0 << true << u"search - 0 open local"_s;
        // Where there is no row to move through, the arrow is given back: here, in the chat and in
        // a form.
        QTest::newRow("Up in the clipboard with no entry")
            << u"clipboard"_s << int(Qt::Key_Up) << 0 << false << u"clipboard - 0 open local"_s;
        QTest::newRow("Down in ask")
            << u"ask"_s << int(Qt::Key_Down) << 0 << false << u"ask - 0 open local"_s;
        QTest::newRow("Down in a form")
            << u"newLink"_s << int(Qt::Key_Down) << 0 << false << u"newLink - 0 open local"_s;
        // Tab switches between the search and the chat. A form gives it back, so that it can still
        // move between fields.
        QTest::newRow("Tab to ask")
            << u"list"_s << int(Qt::Key_Tab) << 0 << true << u"ask - 0 open local"_s;
        QTest::newRow("Tab back to search")
            << u"ask"_s << int(Qt::Key_Tab) << 0 << true << u"search - 0 open local"_s;
        QTest::newRow("Tab in a form")
            << u"newLink"_s << int(Qt::Key_Tab) << 0 << false << u"newLink - 0 open local"_s;
        // Escape undoes one step at a time. A typed query is cleared first, the search closes only
        // when its field is empty, and the other modes tried here return to the search.
        QTest::newRow("Escape clears a typed query")
            << u"nothing"_s << int(Qt::Key_Escape) << 0 << true << u"search - 0 open local"_s;
        QTest::newRow("Escape on an empty field closes")
            << u"list"_s << int(Qt::Key_Escape) << 0 << true << u"search - 0 closed local"_s;
        QTest::newRow("Escape leaves the chat")
            << u"ask"_s << int(Qt::Key_Escape) << 0 << true << u"search - 0 open local"_s;
        QTest::newRow("Escape leaves a form")
            << u"newLink"_s << int(Qt::Key_Escape) << 0 << true << u"search - 0 open local"_s;
        QTest::newRow("Escape leaves the clipboard")
            << u"clipboard"_s << int(Qt::Key_Escape) << 0 << true << u"search - 0 open local"_s;
        QTest::newRow("Backspace alone is the field's")
            << u"list"_s << int(Qt::Key_Backspace) << 0 << false << u"search - 0 open local"_s;
        // Given back to the form, where the combination belongs to the text being edited.
        QTest::newRow("Ctrl+Backspace in a form") << u"newLink"_s << int(Qt::Key_Backspace) << ctrl
                                                  << false << u"newLink - 0 open local"_s;
        QTest::newRow("Ctrl+2 from the list")
            << u"list"_s << int(Qt::Key_2) << ctrl << true << u"search - 0 open claude"_s;
        // A French layout needs Shift to type a digit, so Shift must not spoil the shortcut. The
        // row starts from the other backend, otherwise a key that did nothing would pass. The form
        // stays open.
        QTest::newRow("Ctrl+Maj+1 (a French layout) from a form")
            << u"claude newLink"_s << int(Qt::Key_1) << ctrl + shift << true
            << u"newLink - 0 open local"_s;
        // On that layout the 2 key without Shift gives é, which is not taken for a 2.
        QTest::newRow("Ctrl and the digit key's other character")
            << u"list"_s << int(Qt::Key_Eacute) << ctrl << false << u"search - 0 open local"_s;
        QTest::newRow("2 without Ctrl")
            << u"list"_s << int(Qt::Key_2) << 0 << false << u"search - 0 open local"_s;
        // This shortcut and the next are given back outside the clipboard list, and neither
        // changes the state.
        QTest::newRow("Ctrl+S outside the clipboard")
            << u"list"_s << int(Qt::Key_S) << ctrl << false << u"search - 0 open local"_s;
        QTest::newRow("Ctrl+P in ask")
            << u"ask"_s << int(Qt::Key_P) << ctrl << false << u"ask - 0 open local"_s;
    }
    void keys()
    {
        QFETCH(QString, setup);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        LauncherRig rig;
        LauncherModel& model = made(rig);
        if (setup.startsWith(u"claude "_s)) {
            model.chat().setProvider(Provider::claude);
            // Drops the seven characters of "claude ", leaving "newLink". QFETCH made a copy, so
            // the table is not changed.
            setup = setup.mid(7);
        }
        if (setup == u"nothing"_s)
            model.setQuery(u"zzqx"_s);
        else if (setup == u"last"_s)
            model.search().setSelection(int(model.search().items().size()) - 1);
        else if (setup == u"ask"_s)
            model.reset(LauncherModel::Mode::ask);
        else if (setup == u"newLink"_s)
            model.forms().startNewLink();
        else if (setup == u"clipboard"_s)
            model.search().enterList(LauncherModel::Mode::clipboard);
        // With fewer than three rows, the first and last row would be too close for the arrow
        // cases to mean anything. The other setups pass this line whatever their number of rows.
        QVERIFY(model.search().items().size() > 2 || setup != u"list"_s);

        QTEST(model.handle(press(key, Qt::KeyboardModifiers(modifiers))), "consumed");
        // The bottom row is written as a word because its number depends on how many rows the
        // search gives. Only the "last" setup uses it; the others print the number.
        const QString selection
            = model.search().selection() == int(model.search().items().size()) - 1
                && model.search().items().size() > 1 && setup == u"last"_s
            ? u"last"_s
            : QString::number(model.search().selection());
        // Comparing the whole state at once also catches a key that does its work but changes
        // something else on the way.
        const QString after = modeName(model.mode()) + u' '
            + (model.query().isEmpty() ? u"-"_s : model.query()) + u' ' + selection + u' '
            + (rig.closed ? u"closed"_s : u"open"_s) + u' '
            + (model.chat().provider() == Provider::claude ? u"claude"_s : u"local"_s);
        QTEST(after, "after");
    }

    void returnRunsTheSelectedRow()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        model.setQuery(u"docs"_s);
        const QStringList titles = rig.titles();
        QVERIFY(titles.contains(u"Docs"_s));
        // The row is found by its title, as its place among the results is not fixed here.
        model.search().setSelection(int(titles.indexOf(u"Docs"_s)));
        // Ctrl does not change Return.
        QVERIFY(model.handle(press(Qt::Key_Return, Qt::ControlModifier)));
        QCOMPARE(rig.rig.workspace.opened().last().url, QUrl(u"https://docs.vun.fr/"_s));
        QCOMPARE(rig.closed, 1);
    }

    // The same typed text, "un | deux", is split at the bar only when the address has several
    // places to fill. With a single one it goes in whole, bar and blanks encoded.
    void argumentsOfALink_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened");
        QTest::newRow("two arguments are split")
            << QString::fromUtf8(twoArguments) << u"https://ex.fr/un/deux"_s;
        QTest::newRow("one argument takes the bars")
            << u"https://ex.fr/?q={argument}"_s << u"https://ex.fr/?q=un%20%7C%20deux"_s;
    }
    void argumentsOfALink()
    {
        QFETCH(QString, url);
        LauncherRig rig;
        LauncherModel& model = made(rig);
        // Running the row only opens the argument field; the Return below fills the address, opens
        // it and closes the panel.
        model.search().linkItem({ u"Lien"_s, url, std::nullopt }).run();
        QVERIFY(model.mode() == LauncherModel::Mode::argument);
        model.setQuery(u"un | deux"_s);
        QVERIFY(model.handle(press(Qt::Key_Return)));
        QTEST(rig.rig.workspace.opened().last().url.toString(QUrl::FullyEncoded), "opened");
        QCOMPARE(rig.closed, 1);
    }

    // Both forms are left empty, so the message refusing the save is proof that the key reached
    // it. Return and the keypad's Enter are each tried once.
    void returnSavesTheForms()
    {
        LauncherRig rig;
        LauncherModel& model = made(rig);
        model.forms().startNewLink();
        QVERIFY(model.handle(press(Qt::Key_Return)));
        QCOMPARE(model.flash(), std::optional(u"Donne un nom au lien."_s));
        model.forms().startNewReminder();
        QVERIFY(model.handle(press(Qt::Key_Enter)));
        QCOMPARE(model.flash(), std::optional(u"Écris de quoi te rappeler."_s));
        model.reset(LauncherModel::Mode::search);
        // Checks only that the key is consumed in the search, not what it deletes.
        QVERIFY(model.handle(press(Qt::Key_Delete, Qt::ControlModifier)));
    }

    // While the voice speaks, the first Escape only silences it and the chat stays open. The
    // second finds nothing to stop and goes back to the search.
    void escapeStopsTheVoiceFirst()
    {
        LauncherRig rig;
        FakeAudioCapture capture;
        FakeRecognizer recognizer;
        FakeSystemVoice system;
        FakeAudioOut out;
        FakeSpeechEngineHost engine;
        // Declared after the fakes it is built on, so it is destroyed before them.
        Voice voice { { capture, recognizer, system, out, engine, rig.rig.defaults, rig.rig.clock,
            std::nullopt } };
        // Must be set before the model is made, which is when the rig can pass the voice on.
        rig.voice = &voice;
        LauncherModel& model = made(rig);
        model.reset(LauncherModel::Mode::ask);
        rig.rig.defaults.set(Voice::voiceKey, u"best"_s);
        voice.say(u"Une longue réponse."_s);
        // If nothing were being said, the first Escape would leave the chat and the test would
        // show nothing about the order.
        QVERIFY(voice.speaking());

        QVERIFY(model.handle(press(Qt::Key_Escape)));
        QVERIFY(!voice.speaking());
        QVERIFY(model.mode() == LauncherModel::Mode::ask);
        QVERIFY(model.handle(press(Qt::Key_Escape)));
        QVERIFY(model.mode() == LauncherModel::Mode::search);
    }
};

TAVIO_TEST(LauncherKeysTest)
#include "LauncherKeysTest.moc"
