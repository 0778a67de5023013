/*
 * Checks the settings from the section table up to the widgets on screen. The first tests call the
 * section functions directly, with a Defaults in a temporary home; the later ones hand a rig's
 * context to a SettingsController, call show(), then act through the view, the model or the
 * keyboard. setContext() has to come before show(), because without an assistant no window is
 * made. Widgets are looked up by object name, such as "pane:reminders" for a section's content and
 * "header:reminders" for its title, and saves are counted through the tavioSourcesChanged signal.
 */
#include "SettingsRig.h"

#include "Tavio/Settings/SettingsSection.h"
#include "Tavio/Settings/SettingsView.h"
#include "Tavio/Settings/ToolsPane.h"
#include "Tavio/Tools/Machine.h"
#include "support/FakePasteboard.h"
#include "support/FakeSessionEnvironment.h"
#include "support/TestMain.h"
#include "support/WidgetLookup.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Turns sections into their raw names, so that a failed comparison prints words instead of enum
// values.
QStringList names(const QList<SettingsSection>& sections)
{
    QStringList raw;
    for (const SettingsSection section : sections)
        raw.append(toString(section));
    return raw;
}

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sectionTable()
    {
        // A section added to the table changes this count, and must then pass the checks in the
        // loop too.
        QCOMPARE(allSettingsSections().size(), 12);
        for (const SettingsSection section : allSettingsSections()) {
            // The raw name has to lead back to the same section, so two sections can't share one.
            QVERIFY(fromString<SettingsSection>(toString(section)) == section);
            const QStringList terms = searchTerms(section);
            // The first two search terms are fixed: the section's own title, then its tab's. The
            // second is why the query "general" in search_data() finds all five panes of that tab.
            QCOMPARE(terms.at(0), title(section));
            QCOMPARE(terms.at(1), title(tabOf(section)));
        }
        // Only exact raw names convert: "general" is a section, but with a capital it gives
        // nothing.
        QVERIFY(!fromString<SettingsSection>(u"General"_s));
        QVERIFY(!fromString<SettingsTab>(u"liens"_s));
        TempEnv env;
        const Defaults defaults(env.config() + u"/Tavio/defaults.json"_s);
        // The order counts as well as the content: it is the order of the panes in the tab.
        QCOMPARE(names(SettingsSections::panes(SettingsTab::general, defaults)),
            QStringList({ u"general"_s, u"hub"_s, u"apps"_s, u"timer"_s, u"voice"_s }));
    }

    // Without agent tools or scripts in the home, their sections are gone everywhere.
    void visibility()
    {
        SettingsRig rig;
        QCOMPARE(names(SettingsSections::panes(SettingsTab::advanced, rig.base.defaults)),
            QStringList({ u"privacy"_s }));
        // A search goes through the same filter as the tabs, so a query can't bring back a hidden
        // section.
        QVERIFY(!SettingsSections::shown(u"mcp"_s, SettingsSection::general, rig.base.defaults)
                     .contains(SettingsSection::connector));
        // One agent folder is enough to reveal both connector and tools. The same rig gives one
        // section before this line and three after it, so the answer must be worked out anew on
        // each call, not kept from the first.
        QVERIFY(QDir(rig.base.env.home()).mkdir(u".codex"_s));
        QCOMPARE(names(SettingsSections::panes(SettingsTab::advanced, rig.base.defaults)),
            QStringList({ u"connector"_s, u"tools"_s, u"privacy"_s }));
    }

    // search() runs each row with reminders as the current section. That matters for the blank
    // query, which falls back to the two sections of the tab holding reminders; the other rows
    // look across all tabs.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("spaces: current tab")
            << u"   "_s << QStringList({ u"notifications"_s, u"reminders"_s });
        QTest::newRow("general without accent")
            << u"general"_s
            << QStringList({ u"general"_s, u"hub"_s, u"apps"_s, u"timer"_s, u"voice"_s });
        QTest::newRow("heures calmes") << u"heures calmes"_s << QStringList({ u"notifications"_s });
        QTest::newRow("raycast without scripts") << u"raycast"_s << QStringList({ u"launcher"_s });
        // All the words must match within one section. "heures calmes" finds notifications, but
        // "heures scripts" takes its words from two sections and finds none.
        QTest::newRow("words of two sections") << u"heures scripts"_s << QStringList();
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, sections);
        SettingsRig rig;
        QCOMPARE(
            names(SettingsSections::shown(query, SettingsSection::reminders, rig.base.defaults)),
            sections);
    }

    void windowSearchHeadersTabs()
    {
        SettingsRig rig;
        SettingsController controller;
        controller.setContext(rig.context());
        controller.show(SettingsSection::reminders);
        SettingsWindow* window = controller.window();
        QVERIFY(window);
        QCOMPARE(window->size(), QSize(680, 520));
        QCOMPARE(window->windowTitle(), u"Réglages"_s);
        SettingsView* view = controller.view();
        // Asking for a section selects the tab that holds it: reminders leads to the notifications
        // tab.
        QCOMPARE(view->selection(), std::optional(SettingsTab::notifications));
        // Two sections: each has its header.
        QVERIFY(shows(view->form(), u"header:notifications"_s));
        QVERIFY(shows(view->form(), u"header:reminders"_s));

        view->search()->setText(u"   "_s);
        // Text in the field, even three spaces, takes the highlight off the tabs, although a blank
        // query still lists the current tab's sections.
        QVERIFY(!view->selection());
        QVERIFY(shows(view->form(), u"pane:reminders"_s));

        // One section: no header.
        view->search()->setText(u"heures calmes"_s);
        QVERIFY(shows(view->form(), u"pane:notifications"_s));
        QVERIFY(!shows(view->form(), u"header:notifications"_s));
        QVERIFY(!shows(view->form(), u"pane:reminders"_s));
        // The cross shows with a text, and clears it: the tab's sections come back.
        auto* clear = view->search()->findChild<QAction*>(u"clearSearch"_s);
        QVERIFY(clear && clear->isVisible());
        clear->trigger();
        QVERIFY(view->search()->text().isEmpty());
        QVERIFY(!clear->isVisible());
        // This check polls, so the form may be rebuilt after a turn of the event loop. The checks
        // made straight after setText() leave no such delay.
        QTRY_VERIFY(shows(view->form(), u"header:reminders"_s));

        view->search()->setText(u" zzz "_s);
        auto* none = view->form()->findChild<QLabel*>(u"noMatch"_s);
        QVERIFY(none);
        // The query is quoted as typed, untrimmed: each side has one space from " zzz " and one
        // from the quotation marks.
        QCOMPARE(none->text(), u"Rien ne correspond à «  zzz  »."_s);

        // A tab clears the search and moves to its first section.
        view->chooseTab(SettingsTab::links);
        QVERIFY(view->search()->text().isEmpty());
        QVERIFY(controller.model()->section() == SettingsSection::launcher);
        QVERIFY(shows(view->form(), u"pane:launcher"_s));
        QVERIFY(!shows(view->form(), u"header:launcher"_s));

        // A second show keeps the window and its search, on the new section.
        view->search()->setText(u"rappels"_s);
        controller.show(SettingsSection::general);
        QCOMPARE(controller.window(), window);
        // The kept search still filters the form, while the model has already moved to the new
        // section.
        QCOMPARE(controller.view()->search()->text(), u"rappels"_s);
        QVERIFY(controller.model()->section() == SettingsSection::general);
    }

    void tabsGrabbed()
    {
        SettingsRig rig;
        SettingsController controller;
        controller.setContext(rig.context());
        controller.show(SettingsSection::general);
        const QString folder = rig.base.env.path(u"grabs"_s);
        QVERIFY(QDir().mkpath(folder));
        for (const SettingsTab tab : allSettingsTabs()) {
            controller.view()->chooseTab(tab);
            const QImage image = controller.window()->grab().toImage();
            // A grabbed image is measured in device pixels: at a ratio of 2 it is 1360 by 1040,
            // and dividing gives the window's 680 by 520 again.
            QCOMPARE(image.size() / image.devicePixelRatio(), QSize(680, 520));
            QVERIFY(image.save(folder + u"/"_s + toString(tab) + u".png"_s));
            // The panel's colour under the content, the sidebar darker than it.
            const QColor content = image.pixelColor(image.width() - 4, image.height() / 2);
            const QColor sidebar
                = image.pixelColor(4 * image.devicePixelRatio(), image.height() / 2);
            // Lightness runs from 0 to 255, so below 60 is dark. The name of the colour is printed
            // on failure.
            QVERIFY2(content.lightness() < 60, qPrintable(content.name()));
            QVERIFY(sidebar.lightness() <= content.lightness());
        }
    }

    // The message makes a full round: set in the model, it opens the bar in the view; a click on
    // the bar's button clears it in the model, and that closes the bar.
    void messageBar()
    {
        SettingsRig rig;
        SettingsController controller;
        controller.setContext(rig.context());
        controller.show(SettingsSection::general);
        QWidget* view = controller.view();
        QVERIFY(!shows(view, u"messageBar"_s));
        controller.model()->setMessage(u"Un problème."_s);
        QVERIFY(shows(view, u"messageBar"_s));
        QCOMPARE(view->findChild<QLabel*>(u"message"_s)->text(), u"Un problème."_s);
        QTest::mouseClick(view->findChild<QWidget*>(u"messageOK"_s), Qt::LeftButton);
        QVERIFY(!controller.model()->message());
        QVERIFY(!shows(view, u"messageBar"_s));
    }

    // Ctrl+W closes at once, writing the pending save; the next opening is fresh.
    void closeFlushesAndReopensFresh()
    {
        SettingsRig rig;
        SettingsController controller;
        controller.setContext(rig.context());
        controller.show(SettingsSection::notifications);
        // Made after show(), so signals posted while the window opens are not counted.
        QSignalSpy posted(&rig.base.notifications, &InternalNotifications::tavioSourcesChanged);
        // The rig's clock is never advanced here, so a delayed save can't come due by itself: the
        // one signal counted below has to come from the closing.
        controller.model()->setRules({ { QUuid::createUuid(), u"devis"_s, Level::dot } });
        controller.view()->search()->setText(u"rappels"_s);
        // A keyboard shortcut acts only in an active window, so the window must be exposed and
        // activated before the key is sent.
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        controller.window()->activateWindow();
        QTest::keyClick(controller.window(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(posted.count(), 1);
        // The window and the model are gone as soon as the key is handled. Pointers taken before a
        // close must not be used after it; the test asks the controller again.
        QVERIFY(!controller.window());
        QVERIFY(!controller.model());
        controller.show(SettingsSection::notifications);
        QVERIFY(controller.view()->search()->text().isEmpty());
        // The new model starts from what was saved, so finding the rule here proves that the
        // closing wrote it and didn't only post the signal.
        QCOMPARE(controller.model()->rules().size(), 1);
        QCOMPARE(controller.model()->rules().first().match, u"devis"_s);
    }

    // A section change saves at once.
    void sectionChangeFlushes()
    {
        SettingsRig rig;
        SettingsController controller;
        controller.setContext(rig.context());
        controller.show(SettingsSection::notifications);
        QSignalSpy posted(&rig.base.notifications, &InternalNotifications::tavioSourcesChanged);
        controller.model()->setRules({ { QUuid::createUuid(), u"devis"_s, Level::dot } });
        // Moves the model from notifications to general without advancing the clock, so the signal
        // can't come from a delay running out.
        controller.view()->chooseTab(SettingsTab::general);
        QCOMPARE(posted.count(), 1);
    }

    // With agents present the tools section holds the tools pane, given its checks, clipboard
    // and session; without them it stays empty.
    void toolsPane()
    {
        SettingsRig rig;
        // The agent's folder has to exist before show(), or the tools section would not be listed
        // at all.
        QVERIFY(QDir().mkpath(Machine::home() + u"/.claude"_s));
        // These three are declared before the controllers, so they are destroyed after them: the
        // context carries only their addresses.
        ToolsModel tools(rig.base.defaults, rig.base.clock);
        FakePasteboard pasteboard;
        FakeSessionEnvironment session;
        SettingsController controller;
        controller.setContext(rig.context());
        controller.show(SettingsSection::tools);
        // The section is listed because of the folder alone; its content also needs the pointers
        // set in the second context.
        QVERIFY(controller.view()->panes().contains(SettingsSection::tools));
        QVERIFY(!controller.view()->findChild<ToolsPane*>());
        SettingsController given;
        SettingsContext context = rig.context();
        context.tools = &tools;
        context.pasteboard = &pasteboard;
        context.session = &session;
        given.setContext(context);
        given.show(SettingsSection::tools);
        QVERIFY(given.view()->findChild<ToolsPane*>());
    }

    void withoutAssistant()
    {
        SettingsController controller;
        // Has to come before show(). It also makes the test fail if the warning is never printed,
        // so the message is part of what is checked.
        QTest::ignoreMessage(QtWarningMsg, "Tavio: SettingsController.assistant not set");
        controller.show(SettingsSection::general);
        QVERIFY(!controller.window());
    }
};

TAVIO_TEST(SettingsWindowTest)
#include "SettingsWindowTest.moc"
