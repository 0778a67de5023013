/*
 * Drives the privacy pane with simulated clicks and checks what it lists, what it deletes and what
 * it reports. A Privacy holds the rig, the model, the usage recorder and the pane; make() builds
 * the pane, and press() sets the reply to the confirmation box before it clicks, so no dialog
 * waits for a person. Outcomes are read from the widgets, from the model's message and from the
 * files, since a right message over a wrong file would be a failure too. The rig's clock is moved
 * by hand, so saved notifications are read back after advance().
 */
#include "SettingsRig.h"

#include "Notifications/Inbox.h"
#include "Tavio/Settings/PrivacyPane.h"
#include "Tavio/Settings/SettingsView.h"
#include "Tavio/Settings/UsageJournalSection.h"
#include "Tavio/Tools/UsageRecorder.h"
#include "Time/SessionStore.h"
#include "support/TestMain.h"
#include "support/WidgetLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

PrivacyPane::Answer pressing(const QString& text)
{
    return [text](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == text)
                return button->click();
        // Reached when no label matched: the warning names the missing button, and nothing in the
        // box is clicked.
        qWarning("no button %s", qPrintable(text));
    };
}

// The names and texts of a section's lines, in order.
QList<QStringList> items(QWidget* section)
{
    // Each matching line must hold a label "name" and a label "text", as both are read without a
    // check.
    QList<QStringList> found;
    for (QWidget* line : section->findChildren<QWidget*>()) {
        // findChildren() walks every depth, so it also returns the header, the intro and the
        // labels inside each line. The prefix keeps just the lines themselves, one entry for each.
        if (!line->objectName().startsWith(u"item:"_s))
            continue;
        found.append({ line->findChild<QLabel*>(u"name"_s)->text(),
            line->findChild<QLabel*>(u"text"_s)->text() });
    }
    return found;
}

// The pane over a settings model, with the usage recorder when asked for.
struct Privacy {
    // Members are built in this order and destroyed in reverse. The rig comes first because the
    // model and the recorder are made from it, and the pane comes last so that it goes before the
    // objects it was given.
    SettingsRig rig;
    std::unique_ptr<SettingsModel> model = rig.model(SettingsSection::privacy);
    // The recorder exists for every Privacy, with both its files placed under the rig's
    // environment; make() decides whether the pane gets to know it.
    UsageRecorder recorder { rig.base.workspace, rig.base.defaults, rig.base.clock, rig.base.hub,
        UsageRecorder::hourly,
        { rig.base.env.path(u"support/usage.json"_s), rig.base.env.path(u"support/setup.json"_s),
            [] {} } };
    // Null until make() runs, so press() must come after it.
    std::unique_ptr<PrivacyPane> pane;

    // Builds and shows a pane, replacing an earlier one. Without usage the pane gets a null
    // recorder, which is how it is told to leave the journal out.
    PrivacyPane& make(bool withUsage = true)
    {
        pane = std::make_unique<PrivacyPane>(
            *model, *rig.base.assistant, rig.base.workspace, withUsage ? &recorder : nullptr);
        // The fixed size makes the layout, and so the positions and the picture read later, the
        // same for each test.
        pane->resize(460, 900);
        pane->show();
        return *pane;
    }
    void press(const QString& button, const QString& answer)
    {
        // The reply has to be in place before the click, because the click is what opens the
        // question.
        pane->setAnswer(pressing(answer));
        QTest::mouseClick(child<QPushButton>(pane.get(), button), Qt::LeftButton);
    }
};

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for the test of
// the same name, which then runs once per row with a new Privacy.
class PrivacyPaneTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lines()
    {
        Privacy privacy;
        PrivacyPane& pane = privacy.make();
        QWidget* files = child<QWidget>(&pane, u"files"_s);
        QCOMPARE(files->findChild<QLabel*>(u"sectionHeader"_s)->text(), u"Dans le dossier Tavio"_s);
        QCOMPARE(child<QLabel>(files, u"intro"_s)->text(),
            u"Tout reste sur cet ordinateur, sauf le temps que tu envoies toi-même à Orbeline."_s);
        // Names and texts come in pairs: kept[0][0] is the first file's name and kept[0][1] its
        // description.
        const QList<QStringList> kept = items(files);
        QCOMPARE(kept.size(), 9);
        // The inbox's own cap, not a number of its own.
        QCOMPARE(kept[0], QStringList({ u"inbox.json"_s, u"Les 500 dernières notifications."_s }));
        // The line above pins the wording at 500 and this one ties it to Inbox::limit. With a
        // limit of 300 the pane could not satisfy both, so the literal has to change together with
        // the limit.
        QCOMPARE(kept[0][1], u"Les %1 dernières notifications."_s.arg(Inbox::limit));
        QStringList names;
        for (const QStringList& line : kept)
            names.append(line[0]);
        // Lists compare element by element, so this checks the order of the files as well as their
        // names.
        QCOMPARE(names,
            QStringList({ u"inbox.json"_s, u"sessions.json"_s, u"reminders.json"_s, u"links.json"_s,
                u"clipboard.json"_s, u"themes.json"_s, u"sources.json"_s, u"setup.json"_s,
                u"usage.json"_s }));

        QWidget* keyring = child<QWidget>(&pane, u"keyring"_s);
        QCOMPARE(keyring->findChild<QLabel*>(u"sectionHeader"_s)->text(),
            u"Dans le trousseau (jamais affiché ici)"_s);
        QCOMPARE(items(keyring),
            QList<QStringList>({ { u"tavio / hub"_s, u"Clé d'accès à Orbeline."_s },
                { u"tavio / ntfy"_s, u"Clé des alertes."_s },
                { u"tavio / google"_s, u"Autorisation Google Chat."_s },
                { u"tavio / anthropic"_s, u"Clé Claude, si tu l'as ajoutée."_s } }));

        // The journal sits between the two, on the window's model.
        auto* journal = pane.findChild<UsageJournalSection*>();
        // QVERIFY leaves the test on failure, so the next line can use the pointer.
        QVERIFY(journal);
        // y() counts from the parent widget, so this comparison takes the three sections to be
        // siblings in one layout.
        QVERIFY(journal->y() > files->y() && journal->y() < keyring->y());

        const QString shots = privacy.rig.base.env.path(u"grabs"_s);
        QVERIFY(QDir().mkpath(shots));
        const QImage image = pane.grab().toImage();
        QVERIFY(image.save(shots + u"/privacy.png"_s));
        // The corner pixel serves as the background colour. Every second pixel in both directions
        // is compared with it: at 460 by 900, with one pixel per unit, that is 230 × 450 = 103,500
        // samples, of which more than 1,000 must differ. A blank pane gives 0.
        const QRgb corner = image.pixel(0, 0);
        int drawn = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                drawn += image.pixel(x, y) != corner;
        QVERIFY(drawn > 1000);

        // Without the recorder, no journal.
        PrivacyPane alone(
            *privacy.model, *privacy.rig.base.assistant, privacy.rig.base.workspace, nullptr);
        // Child widgets can be looked up in a pane that was not shown. The keyring section must
        // keep its 4 lines, so leaving out the recorder takes away the journal and nothing there.
        QVERIFY(!alone.findChild<UsageJournalSection*>());
        QCOMPARE(items(child<QWidget>(&alone, u"keyring"_s)).size(), 4);
    }

    // An agent's ask waits: emptying clears the list and the file, and the ask shows again.
    void emptyWithPendingAsk()
    {
        Privacy privacy;
        Assistant& assistant = *privacy.rig.base.assistant;
        // Two notes of different levels, both of which have to reach the inbox. The ask that
        // follows is a glance without an inbox entry, hence the size of 2 further down.
        assistant.receive(note(u"a"_s, Level::glance));
        assistant.receive(note(u"b"_s, Level::dot));
        QList<bool> answers;
        // The callback records every answer given to the ask. The list must still be empty at the
        // end: emptying the inbox is neither a yes nor a no.
        assistant.approvals().confirmMCP(
            MCPAsk { u"claude-code"_s, u"fs_ecrire"_s, u"chemin : /x"_s },
            [&answers](bool allowed) { answers.append(allowed); });
        QVERIFY(
            assistant.notices().glance() && assistant.notices().glance()->id.startsWith(u"mcp:"_s));
        // The id is copied now, because the glance it belongs to changes while the inbox is
        // emptied.
        const QString ask = assistant.notices().glance()->id;
        // Time moves on before the file is read, so that it is known to hold two notes and its
        // later emptiness proves something.
        privacy.rig.base.advance(2000);
        QCOMPARE(Inbox::load(privacy.rig.base.inboxFile()).items.size(), 2);
        PrivacyPane& pane = privacy.make();

        // "Annuler" leaves everything.
        privacy.press(u"emptyInbox"_s, u"Annuler"_s);
        QCOMPARE(assistant.notices().inbox().items.size(), 2);
        QVERIFY(!privacy.model->message());

        QStringList glances;
        // Connected after the cancelled attempt, so the list holds just the changes caused by the
        // real emptying.
        connect(&assistant.notices(), &Notices::glanceChanged, &pane, [&] {
            glances.append(
                assistant.notices().glance() ? assistant.notices().glance()->id : u"none"_s);
        });
        pane.setAnswer([](QMessageBox& box) {
            QCOMPARE(box.text(), u"Vider toutes les notifications ?"_s);
            // The escape button is the one Escape triggers, so dismissing the box must count as
            // "Annuler".
            QCOMPARE(box.escapeButton()->text(), u"Annuler"_s);
            pressing(u"Vider"_s)(box);
        });
        QTest::mouseClick(child<QPushButton>(&pane, u"emptyInbox"_s), Qt::LeftButton);
        // Exactly two changes, in this order: the glance goes away, then the waiting ask comes
        // back under the same id. An ask that merely stayed in place would give an empty list and
        // fail.
        QCOMPARE(glances, QStringList({ u"none"_s, ask }));
        QVERIFY(assistant.notices().inbox().items.isEmpty());
        // Unread marks are held apart from the items, so both are checked, here in memory and
        // below in the file.
        QVERIFY(assistant.notices().inbox().unread.isEmpty());
        QCOMPARE(privacy.model->message(), std::optional(u"Notifications vidées."_s));
        QVERIFY(answers.isEmpty());
        privacy.rig.base.advance(2000);
        const Inbox saved = Inbox::load(privacy.rig.base.inboxFile());
        QVERIFY(saved.items.isEmpty());
        QVERIFY(saved.unread.isEmpty());
    }

    void emptyWithoutAsk()
    {
        Privacy privacy;
        Assistant& assistant = *privacy.rig.base.assistant;
        assistant.receive(note(u"a"_s, Level::glance));
        // Makes sure there is a glance to lose; otherwise the check after the click would pass
        // without showing anything.
        QVERIFY(assistant.notices().glance());
        privacy.make();
        privacy.press(u"emptyInbox"_s, u"Vider"_s);
        QVERIFY(!assistant.notices().glance());
        QVERIFY(assistant.notices().inbox().items.isEmpty());
        // The cancelled glance task does not come back later.
        privacy.rig.base.advance(Notices::glanceMs + 1000);
        QVERIFY(!assistant.notices().glance());
    }

    void eraseHistory_data()
    {
        // Both rows must end alike, with no file and the same success message, so erasing a
        // history that does not exist counts as done.
        QTest::addColumn<bool>("file");
        QTest::newRow("with a sessions file") << true;
        QTest::newRow("without one") << false;
    }
    void eraseHistory()
    {
        QFETCH(bool, file);
        Privacy privacy;
        const QString path = SessionStore::standard().path();
        if (file)
            QVERIFY(privacy.rig.base.env.writeFile(path, "[]"));
        privacy.make();

        privacy.press(u"clearHistory"_s, u"Annuler"_s);
        // Compared with the row's own starting state, so cancelling may neither delete the file
        // nor create one.
        QCOMPARE(QFileInfo::exists(path), file);
        QVERIFY(!privacy.model->message());

        // Takes the place of the "Annuler" reply that press() installed above.
        privacy.pane->setAnswer([](QMessageBox& box) {
            QCOMPARE(box.text(), u"Effacer tout l'historique du minuteur ?"_s);
            QCOMPARE(box.informativeText(), u"Le temps pas encore envoyé à Orbeline sera perdu."_s);
            pressing(u"Effacer"_s)(box);
        });
        QTest::mouseClick(
            child<QPushButton>(privacy.pane.get(), u"clearHistory"_s), Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(privacy.model->message(), std::optional(u"Historique du minuteur effacé."_s));
    }

    // The one failure the pane reports: the file stays and the message says why.
    void eraseRefused()
    {
        Privacy privacy;
        const QString path = SessionStore::standard().path();
        // A folder where the file should be cannot be removed as a file.
        QVERIFY(privacy.rig.base.env.writeFile(path + u"/kept"_s, "x"));
        privacy.make();
        privacy.press(u"clearHistory"_s, u"Effacer"_s);
        // The file inside the folder must survive: a refused erase does not fall back on deleting
        // the folder's contents.
        QVERIFY(QFileInfo::exists(path + u"/kept"_s));
        QVERIFY(privacy.model->message());
        // Just the fixed beginning is compared, which leaves the wording of the reason open.
        QVERIFY2(privacy.model->message()->startsWith(u"Historique non effacé : "_s),
            qPrintable(*privacy.model->message()));
    }

    // In the settings window at its own width, the general, hub and privacy panes keep every
    // control and line inside the form: nothing widens it, nothing is cut.
    void fitTheWindow_data()
    {
        QTest::addColumn<int>("section");
        QTest::newRow("general") << int(SettingsSection::general);
        QTest::newRow("hub") << int(SettingsSection::hub);
        QTest::newRow("privacy") << int(SettingsSection::privacy);
    }
    void fitTheWindow()
    {
        QFETCH(int, section);
        Privacy privacy;
        SettingsContext context = privacy.rig.context();
        // The recorder goes into the context before the controller receives it, so the privacy
        // section is measured with its journal.
        context.usage = &privacy.recorder;
        SettingsController controller;
        controller.setContext(context);
        controller.show(SettingsSection(section));
        // Pending show and layout events have to run first, or the sizes below would be read
        // before the layout has settled.
        QCoreApplication::processEvents();
        QWidget* pane = controller.view()->findChild<QWidget*>(
            u"pane:"_s + toString(SettingsSection(section)));
        QVERIFY(pane && pane->isVisible());
        auto* scroll = controller.view()->findChild<QScrollArea*>(u"scroll"_s);
        QWidget* viewport = scroll->viewport();
        // The form may be taller than the viewport and scroll, but it must not be wider.
        QVERIFY(scroll->widget()->width() <= viewport->width());
        int checked = 0;
        for (QWidget* widget : pane->findChildren<QWidget*>()) {
            // Skips children that are windows of their own, such as popups, and those hidden on
            // purpose, whose geometry says nothing about the form.
            if (widget->window() != pane->window() || !widget->isVisibleTo(pane->window()))
                continue;
            const QString name = widget->objectName() + u" ("_s
                + QString::fromLatin1(widget->metaObject()->className()) + u")"_s;
            // QRect::right() is left + width - 1. In a viewport 400 wide, a widget at 0 with width
            // 400 has right() 399 and passes; with width 401 it has 400 and fails.
            const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
            QVERIFY2(shown.left() >= 0 && shown.right() < viewport->width(), qPrintable(name));
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                // A wrapping label may be narrower than its hint, so what counts is whether it is
                // tall enough for its text at the present width. Other labels need their full
                // hinted width.
                if (label->wordWrap())
                    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                        qPrintable(label->text()));
                else
                    QVERIFY2(
                        label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            } else if (qobject_cast<QAbstractButton*>(widget)) {
                QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(name));
            }
            ++checked;
        }
        // Guards against a loop that skipped everything and so found nothing wrong.
        QVERIFY(checked >= 6);
        const QImage image = controller.window()->grab().toImage();
        const QString shots = privacy.rig.base.env.path(u"grabs"_s);
        QVERIFY(QDir().mkpath(shots));
        // The row's tag names the picture, so the three rows do not overwrite each other: "hub"
        // gives window-hub.png.
        QVERIFY(image.save(
            shots + u"/window-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".png"_s));
    }

    // A fresh account: the folder of "sources.json", wherever the override puts it, is made
    // and opened.
    void openFolder()
    {
        Privacy privacy;
        const QString support = privacy.rig.base.env.path(u"fresh/support"_s);
        privacy.rig.base.env.setVariable("TAVIO_SUPPORT_DIR", support.toUtf8());
        const QString folder = support + u"/Tavio"_s;
        // Not even the parent folder exists, so opening has to create both levels.
        QVERIFY(!QFileInfo::exists(support));
        QCOMPARE(PrivacyPane::folder(), folder);
        PrivacyPane& pane = privacy.make();
        QTest::mouseClick(child<QPushButton>(&pane, u"openFolder"_s), Qt::LeftButton);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QDir(folder).isEmpty());
        // Masks out the one bit that lets other users read the folder, and expects it to be unset.
        QCOMPARE(
            QFileInfo(folder).permissions() & QFileDevice::ReadOther, QFileDevice::Permissions());
        QCOMPARE(privacy.rig.base.workspace.opened().size(), 1);
        QCOMPARE(privacy.rig.base.workspace.opened().first().url, QUrl::fromLocalFile(folder));

        // A folder that cannot be made is asked to open all the same.
        const QString blocked = privacy.rig.base.env.path(u"blocked"_s);
        QVERIFY(privacy.rig.base.env.writeFile(blocked, "a file"));
        privacy.rig.base.env.setVariable("TAVIO_SUPPORT_DIR", blocked.toUtf8());
        // The variable changed after this pane was built, so the path must be worked out again on
        // each call. "blocked" is a plain file, and no folder can be made beneath it.
        pane.openFolder();
        QCOMPARE(privacy.rig.base.workspace.opened().size(), 2);
        QCOMPARE(privacy.rig.base.workspace.opened().last().url,
            QUrl::fromLocalFile(blocked + u"/Tavio"_s));
    }
};

TAVIO_TEST(PrivacyPaneTest)
#include "PrivacyPaneTest.moc"
