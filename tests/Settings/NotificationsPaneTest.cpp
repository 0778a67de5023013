/*
 * Drives a live NotificationsPane through its child widgets, looked up by object name, and checks
 * each action in the widgets, the stored defaults, the SettingsModel, the inbox or the sound
 * player. A test creates the Pane fixture, seeds any defaults or error it needs, calls make(), and
 * only then clicks or types. Seeding comes first because the widgets take their starting state
 * while the pane is built. Fixtures are local to each test.
 */
#include "SettingsRig.h"

#include "Tavio/Assistant/Sounds.h"
#include "Tavio/Settings/NotificationsPane.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Settings/SoundRow.h"
#include "support/TestMain.h"
#include "support/WidgetLookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace {

// Member order matters: destruction runs in reverse, so the pane goes before the model and the rig
// it was built on. The import callback captures this, so the fixture must stay at one address
// while its pane lives.
struct Pane {
    SettingsRig rig;
    std::unique_ptr<SettingsModel> model;
    std::unique_ptr<NotificationsPane> pane;
    // Path handed to the import callback, where empty means the user cancelled. It is read at
    // click time, so a test may change it after make().
    QString imported;

    Pane()
    {
        // Both sound keys start unset, so soundRows() sees the choices shown when nothing is
        // stored. Doing this in the constructor leaves a test free to set them again before
        // make().
        rig.base.defaults.remove(Sounds::glanceKey);
        rig.base.defaults.remove(Sounds::dotKey);
    }
    // Kept apart from the constructor so a test can prepare the rig first. Call it once per
    // fixture: a second call would replace the model while the old pane still refers to it. The
    // returned reference is valid only as long as the fixture.
    NotificationsPane& make()
    {
        model = rig.model();
        SettingsContext context = rig.context();
        context.importSound = [this](QWidget*) -> std::optional<QString> {
            if (imported.isEmpty())
                return std::nullopt;
            return rig.base.sounds.importSound(imported);
        };
        pane = std::make_unique<NotificationsPane>(*model, *rig.base.assistant, context);
        pane->show();
        return *pane;
    }
    // Replaces the whole text, then presses Return, which is what commits the field; setText alone
    // would leave the value uncommitted. Needs make() first, since pane is null until then.
    void enter(const QString& field, const QString& text)
    {
        auto* edit = child<QLineEdit>(pane.get(), field);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

} // namespace

class NotificationsPaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void channel()
    {
        Pane p;
        NotificationsPane& pane = p.make();
        QVERIFY(shows(&pane, u"server"_s));
        QCOMPARE(child<QLineEdit>(&pane, u"server"_s)->placeholderText(), u"https://…"_s);
        // Topics depend on a server, so their field stays disabled until an address has been
        // accepted.
        QVERIFY(!child<QLineEdit>(&pane, u"newTopic"_s)->isEnabled());
        QCOMPARE(child<QWidget>(&pane, u"chips"_s)
                     ->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)
                     .size(),
            0);

        // A refused address stays in the field for correction, and the reason goes to the model's
        // message.
        p.enter(u"server"_s, u"http://ntfy.example"_s);
        QCOMPARE(child<QLineEdit>(&pane, u"server"_s)->text(), u"http://ntfy.example"_s);
        QCOMPARE(p.model->message(), std::optional(u"Le serveur doit commencer par https://"_s));
        // An accepted address loses its trailing slash, and a label takes the place of the edit
        // field.
        p.enter(u"server"_s, u"https://ntfy.example/"_s);
        QVERIFY(!shows(&pane, u"server"_s));
        QCOMPARE(child<QLabel>(&pane, u"serverAddress"_s)->text(), u"https://ntfy.example"_s);
        QVERIFY(child<QLineEdit>(&pane, u"newTopic"_s)->isEnabled());

        // A space makes the topic invalid and the text is kept; the underscore in the next one is
        // accepted, which clears the field and adds a chip.
        p.enter(u"newTopic"_s, u"deux mots"_s);
        QCOMPARE(child<QLineEdit>(&pane, u"newTopic"_s)->text(), u"deux mots"_s);
        QVERIFY(p.model->message()->startsWith(u"Un sujet"_s));
        p.enter(u"newTopic"_s, u"mon_canal"_s);
        QVERIFY(child<QLineEdit>(&pane, u"newTopic"_s)->text().isEmpty());
        QVERIFY(shows(&pane, u"chip:mon_canal"_s));
        // A duplicate clears the field just as a new topic does, but the list still holds one
        // entry.
        p.enter(u"newTopic"_s, u"mon_canal"_s);
        QVERIFY(child<QLineEdit>(&pane, u"newTopic"_s)->text().isEmpty());
        QCOMPARE(p.model->sources().ntfy->topics, QStringList({ u"mon_canal"_s }));
        QTest::mouseClick(
            child<QWidget>(&pane, u"chip:mon_canal"_s)->findChild<QPushButton*>(u"remove"_s),
            Qt::LeftButton);
        QVERIFY(p.model->sources().ntfy->topics.isEmpty());
        QVERIFY(!shows(&pane, u"chip:mon_canal"_s));
    }

    // Each switch writes its key at once.
    void switches_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        // The state the box shows while its key is absent from the defaults.
        QTest::addColumn<bool>("standard");
        QTest::newRow("toast") << u"toastOn"_s << u"toast.on"_s << true;
        QTest::newRow("morning") << u"morningOn"_s << u"morning.on"_s << false;
        QTest::newRow("money") << u"moneyOn"_s << u"money.on"_s << false;
        QTest::newRow("day end") << u"dayEndOn"_s << u"dayEnd.on"_s << false;
        QTest::newRow("muted") << u"soundMuted"_s << u"sound.muted"_s << false;
        QTest::newRow("timer") << u"quietDuringTimer"_s << u"quiet.duringTimer"_s << true;
        QTest::newRow("calls") << u"quietDuringCalls"_s << u"quiet.duringCalls"_s << true;
    }
    void switches()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(bool, standard);
        Pane p;
        NotificationsPane& pane = p.make();
        auto* box = child<QCheckBox>(&pane, name);
        QCOMPARE(box->isChecked(), standard);
        // Building the pane must not write the key: the state checked above comes from the
        // fallback, not from storage.
        QVERIFY(!p.rig.base.defaults.contains(key));
        QTest::mouseClick(box, Qt::LeftButton);
        // One click stores the opposite of the fallback, for example false for toast.on, which
        // starts as true.
        QCOMPARE(p.rig.base.defaults.boolean(key), std::optional(!standard));
    }

    // Each value control, the quiet hours' two pickers included, writes its own key and no
    // other.
    void valueControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        // The meaning of choice depends on the control: an index for a combo box, the value for a
        // spin box, minutes since midnight for a time edit. Index 0 of toastSeconds therefore
        // stores 4, while 19:15 is 19 * 60 + 15 = 1155 on both sides.
        QTest::addColumn<int>("choice");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("quiet start") << u"quietStart"_s << u"quiet.start"_s << 3 << qint64(3);
        QTest::newRow("quiet end") << u"quietEnd"_s << u"quiet.end"_s << 9 << qint64(9);
        QTest::newRow("toast seconds") << u"toastSeconds"_s << u"toast.seconds"_s << 0 << qint64(4);
        QTest::newRow("money wait") << u"moneyWait"_s << u"money.waitDays"_s << 12 << qint64(12);
        QTest::newRow("day end") << u"dayEndTime"_s << u"dayEnd.minutes"_s << 19 * 60 + 15
                                 << qint64(19 * 60 + 15);
    }
    void valueControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(int, choice);
        QFETCH(qint64, stored);
        Pane p;
        NotificationsPane& pane = p.make();
        // Reads the defaults file from disk on each call and leaves out the key under test, so
        // comparing two calls reveals a write to any other key. A file that can't be opened counts
        // as an empty object.
        const auto others = [&] {
            QFile file(p.rig.base.defaults.path());
            QJsonObject all = file.open(QIODevice::ReadOnly)
                ? QJsonDocument::fromJson(file.readAll()).object()
                : QJsonObject();
            all.remove(key);
            return all;
        };
        const QJsonObject before = others();
        QWidget* control = child<QWidget>(&pane, name);
        QVERIFY(control);
        if (auto* box = qobject_cast<QComboBox*>(control)) {
            box->setCurrentIndex(choice);
            // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so
            // the signal is sent by hand.
            Q_EMIT box->activated(choice);
        } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            spin->setValue(choice);
        } else {
            // Splits the minutes back into a time: 1155 / 60 = 19 and 1155 % 60 = 15.
            qobject_cast<QTimeEdit*>(control)->setTime(QTime(choice / 60, choice % 60));
        }
        QCOMPARE(p.rig.base.defaults.integer(key), std::optional(stored));
        QCOMPARE(others(), before);
    }

    void toastsAndSteppers()
    {
        Pane p;
        p.rig.base.defaults.set(u"toast.seconds"_s, 10);
        NotificationsPane& pane = p.make();
        auto* seconds = child<QComboBox>(&pane, u"toastSeconds"_s);
        QCOMPARE(entries(seconds), QStringList({ u"4 s"_s, u"6 s"_s, u"10 s"_s }));
        QCOMPARE(seconds->currentText(), u"10 s"_s);
        // Toasts start switched on, so this click turns them off. The dependent controls are
        // disabled, but the stored 10 seconds must survive so that switching back on restores it.
        QTest::mouseClick(child<QCheckBox>(&pane, u"toastOn"_s), Qt::LeftButton);
        QVERIFY(!seconds->isEnabled());
        QVERIFY(!child<QWidget>(&pane, u"toastPosition"_s)->isEnabled());
        QCOMPARE(p.rig.base.defaults.integer(u"toast.seconds"_s), std::optional<qint64>(10));
        QTest::mouseClick(child<QCheckBox>(&pane, u"toastOn"_s), Qt::LeftButton);
        QVERIFY(seconds->isEnabled());
        QCOMPARE(seconds->currentText(), u"10 s"_s);
        QTest::mouseClick(
            child<QWidget>(&pane, u"toastPosition"_s)->findChild<QPushButton*>(u"left"_s),
            Qt::LeftButton);
        QCOMPARE(p.rig.base.defaults.boolean(u"toast.left"_s), std::optional(true));
        // Reading the desktop's do-not-disturb needs no permission.
        QVERIFY(shows(&pane, u"focusRow"_s));
        QVERIFY(!shows(&pane, u"focusAllow"_s));

        auto* wait = child<QSpinBox>(&pane, u"moneyWait"_s);
        QCOMPARE(wait->text(), u"7 jours"_s);
        // The money switch is off by default, which disables its wait. Disabling blocks only user
        // input, so the setValue calls below still take effect.
        QVERIFY(!wait->isEnabled());
        // The range is 1 to 90: 0 is raised to 1 and 500 is cut to 90, and the limited value is
        // the one stored.
        wait->setValue(0);
        QCOMPARE(wait->value(), 1);
        wait->setValue(500);
        QCOMPARE(wait->value(), 90);
        QCOMPARE(p.rig.base.defaults.integer(u"money.waitDays"_s), std::optional<qint64>(90));
    }

    void dayEndTime()
    {
        Pane p;
        NotificationsPane& pane = p.make();
        auto* time = child<QTimeEdit>(&pane, u"dayEndTime"_s);
        QCOMPARE(time->time(), QTime(18, 0));
        time->setTime(QTime(7, 5));
        // Stored as minutes since midnight: 7 * 60 + 5 = 425.
        QCOMPARE(p.rig.base.defaults.integer(u"dayEnd.minutes"_s), std::optional<qint64>(425));
        // 02:30 does not exist on the day the clocks go forward; the stored time shows all the
        // same.
        Pane q;
        // 150 minutes is 2 h 30. A second fixture is used so that the value is in place before its
        // pane is built.
        q.rig.base.defaults.set(u"dayEnd.minutes"_s, 150);
        QCOMPARE(child<QTimeEdit>(&q.make(), u"dayEndTime"_s)->time(), QTime(2, 30));
    }

    void groupsAndRules()
    {
        Pane p;
        NotificationsPane& pane = p.make();
        QStringList groups;
        for (QWidget* row : pane.findChildren<QWidget*>()) {
            // findChildren returns siblings in child order, so the comparison below checks the
            // order of the groups as well as their names. mid(6) drops the six characters of the
            // prefix.
            if (row->objectName().startsWith(u"group:"_s))
                groups.append(row->objectName().mid(6));
        }
        QCOMPARE(groups,
            QStringList({ u"Ruddo"_s, u"Orbeline"_s, u"Vigilo"_s, u"Serveurs"_s, u"Google Chat"_s,
                u"Odrin"_s }));
        QWidget* vigilo = child<QWidget>(&pane, u"group:Vigilo"_s);
        // Looked up from the group's own row, because rule rows also hold a combo box named level.
        auto* level = vigilo->findChild<QComboBox*>(u"level"_s);
        QCOMPARE(entries(level),
            QStringList(
                { u"Comme envoyé"_s, u"Muet"_s, u"Point"_s, u"Coup d'œil"_s, u"Interruption"_s }));
        QCOMPARE(level->currentText(), u"Comme envoyé"_s);
        // isVisibleTo asks about visibility relative to the row, so the result doesn't depend on
        // whether the row itself is on screen.
        QVERIFY(!vigilo->findChild<QWidget*>(u"hours"_s)->isVisibleTo(vigilo));
        QTest::mouseClick(vigilo->findChild<QCheckBox*>(u"quiet"_s), Qt::LeftButton);
        QVERIFY(vigilo->findChild<QWidget*>(u"hours"_s)->isVisibleTo(vigilo));
        QCOMPARE(vigilo->findChild<QComboBox*>(u"start"_s)->currentText(), u"18 h"_s);
        QCOMPARE(vigilo->findChild<QComboBox*>(u"end"_s)->currentText(), u"9 h"_s);
        QVERIFY(p.model->setting(InboxGroup::vigilo).ownQuiet);
        // The model holds the new setting at once while its save is still pending, unlike the
        // switches that write their default immediately.
        QVERIFY(p.model->hasPendingSave());

        // Also the index of the first rule added below. With two new rules, an edit to the last
        // can be checked against its untouched neighbour at this index.
        const int before = p.model->rules().size();
        QTest::mouseClick(child<QPushButton>(&pane, u"addRule"_s), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&pane, u"addRule"_s), Qt::LeftButton);
        QCOMPARE(p.model->rules().size(), before + 2);
        // A copy, not a reference, so the id can still be compared after the rule has been
        // removed.
        const SettingsModel::RuleRow added = p.model->rules().last();
        QVERIFY(added.level == Level::interrupt);
        QWidget* row = child<QWidget>(&pane, u"rule:"_s + added.id.toString(QUuid::WithoutBraces));
        QVERIFY(row->findChild<QLineEdit*>(u"match"_s)->text().isEmpty());
        QCOMPARE(row->findChild<QComboBox*>(u"level"_s)->currentText(), u"Interruption"_s);
        // Typing keeps the field (and its focus) and edits only its own rule.
        QLineEdit* match = row->findChild<QLineEdit*>(u"match"_s);
        QTest::keyClicks(match, u"devis"_s);
        QCOMPARE(p.model->rules().last().match, u"devis"_s);
        QCOMPARE(p.model->rules().at(before).match, QString());
        QTest::mouseClick(row->findChild<QPushButton*>(u"removeRule"_s), Qt::LeftButton);
        QCOMPARE(p.model->rules().size(), before + 1);
        // The rule now last is the first one added, which shows that the button removed its own
        // rule.
        QVERIFY(p.model->rules().last().id != added.id);
    }

    void google()
    {
        Pane p;
        p.rig.base.assistant->setSaveError(
            u"Google Chat : ajoute d'abord clientID dans sources.json (voir docs/google-chat-setup.md)."_s);
        NotificationsPane& pane = p.make();
        auto* row = child<Row>(&pane, u"googleRow"_s);
        QCOMPARE(row->helpLabel()->text(), *p.rig.base.assistant->saveError());
        QCOMPARE(row->findChild<StatusText*>()->statusText(), u"Pas configuré"_s);
        // Cleared while the pane is open: the row has to follow the change without being rebuilt.
        p.rig.base.assistant->setSaveError(std::nullopt);
        QCOMPARE(row->helpLabel()->text(), u"Demande à Nilo de l'activer pour toi."_s);
    }

    void testButtons()
    {
        Pane p;
        NotificationsPane& pane = p.make();
        const qsizetype before = p.rig.base.assistant->notices().inbox().items.size();
        QTest::mouseClick(child<QPushButton>(&pane, u"test:1"_s), Qt::LeftButton);
        QCOMPARE(p.rig.base.assistant->notices().inbox().items.size(), before + 1);
        // The newest notice is expected at the front of the inbox.
        QVERIFY(p.rig.base.assistant->notices().inbox().items.first().level == Level::dot);
    }

    void soundRows()
    {
        Pane p;
        NotificationsPane& pane = p.make();
        auto* interrupt = child<SoundRow>(&pane, u"soundRow:interrupt"_s);
        auto* glance = child<SoundRow>(&pane, u"soundRow:glance"_s);
        QCOMPARE(interrupt->picker()->currentText(), u"message-new-instant"_s);
        QVERIFY(interrupt->findChild<QPushButton*>(u"play"_s)->isEnabled());
        // With nothing stored, the interrupt row already has a sound but the glance row has none,
        // so there is nothing to play and its button is disabled.
        QCOMPARE(glance->picker()->currentText(), u"Aucun"_s);
        QVERIFY(!glance->findChild<QPushButton*>(u"play"_s)->isEnabled());
        QCOMPARE(glance->picker()->itemText(0), u"Aucun"_s);
        QVERIFY(p.rig.base.player.played().isEmpty());

        // Changing the index is enough for this picker: the name is stored and the sound played
        // once.
        glance->picker()->setCurrentIndex(glance->picker()->findText(u"toc"_s));
        QCOMPARE(p.rig.base.defaults.string(Sounds::glanceKey), std::optional(u"toc"_s));
        QCOMPARE(p.rig.base.player.names(), QStringList({ u"toc"_s }));
        glance->picker()->setCurrentIndex(0);
        // Choosing no sound stores an empty string instead of removing the key, and the count of
        // played sounds stays at 1.
        QCOMPARE(p.rig.base.defaults.string(Sounds::glanceKey), std::optional(QString()));
        QCOMPARE(p.rig.base.player.names().size(), 1);

        // A cancelled import changes nothing; an imported Cloche is added, chosen and played.
        QTest::mouseClick(glance->findChild<QPushButton*>(u"addSound"_s), Qt::LeftButton);
        QCOMPARE(p.rig.base.player.names().size(), 1);
        // Four bytes are enough, as the test checks only the name, which is the file name without
        // its extension.
        QVERIFY(p.rig.base.env.writeFile(u"Cloche.wav"_s, "RIFF"));
        p.imported = p.rig.base.env.path(u"Cloche.wav"_s);
        QTest::mouseClick(glance->findChild<QPushButton*>(u"addSound"_s), Qt::LeftButton);
        QVERIFY(glance->names().contains(u"Cloche"_s));
        QCOMPARE(glance->picker()->currentText(), u"Cloche"_s);
        QCOMPARE(p.rig.base.player.names().last(), u"Cloche"_s);
        // Importing the chosen name again plays nothing.
        QTest::mouseClick(glance->findChild<QPushButton*>(u"addSound"_s), Qt::LeftButton);
        // Still two: toc and the first play of Cloche.
        QCOMPARE(p.rig.base.player.names().size(), 2);
        // The interrupt row's play button plays its sound.
        QTest::mouseClick(interrupt->findChild<QPushButton*>(u"play"_s), Qt::LeftButton);
        QCOMPARE(p.rig.base.player.names().last(), u"message-new-instant"_s);
    }
};

// The class is declared in a source file, so the moc output for Q_OBJECT has to be included after
// it.
TAVIO_TEST(NotificationsPaneTest)
#include "NotificationsPaneTest.moc"
