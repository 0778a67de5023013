/*
 * Builds the real settings window over fake services and a temporary home, then checks it as a
 * user meets it: wheel turns over controls, page widths and scroll positions, and the pixels of
 * check boxes. Window owns the services and hands them to the controller, and its helpers open a
 * tab, scroll to a widget or read back the stored files. The connector's tools arrive some time
 * after the advanced tab is shown, so the tests with a window open that tab and wait for them
 * first. The contrast test works from the style's colour pairs alone.
 */
#include "SettingsRig.h"

#include "Base/TavioHome.h"
#include "Launch/ClipStore.h"
#include "Platform/CommandRecognizer.h"
#include "Runner/RunnerClient.h"
#include "Tavio/Connector/Connector.h"
#include "Tavio/Launch/ClipboardHistory.h"
#include "Tavio/Launch/WindowKeys.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsRows.h"
#include "Tavio/Settings/SettingsView.h"
#include "Tavio/Tools/ToolsModel.h"
#include "Tavio/Voice/Voice.h"
#include "support/FakeAudioCapture.h"
#include "support/FakeAudioOut.h"
#include "support/FakeHotKeys.h"
#include "support/FakePasteboard.h"
#include "support/FakeSessionEnvironment.h"
#include "support/FakeSpeechEngineHost.h"
#include "support/FakeSystemVoice.h"
#include "support/FakeWindows.h"
#include "support/PaneFit.h"
#include "support/TestMain.h"
#include "support/Wheel.h"
#include "support/WidgetLookup.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The whole settings window over every service its panes stand on, agents and scripts
// present, so that each tab shows all its panes.
struct Window {
    // Members are destroyed in reverse order: the controller goes first, then the services, and
    // last the rig, whose defaults, clock and workspace were passed to them. Moving the rig down
    // or the controller up would leave objects alive after what they were given.
    SettingsRig rig;
    FakePasteboard pasteboard;
    FakeSessionEnvironment session;
    RunnerClient runner { QUrl(u"http://127.0.0.1:1/"_s) };
    FakeHotKeys hotKeys;
    FakeWindows windows;
    FakeAudioCapture capture;
    FakeSystemVoice system;
    FakeAudioOut out;
    FakeSpeechEngineHost engine;
    // Held by pointer so that they are built in the constructor's body, once the folders and
    // fixtures are on disk.
    std::unique_ptr<CommandRecognizer> recognizer;
    std::unique_ptr<Voice> voice;
    std::unique_ptr<Connector> connector;
    std::unique_ptr<ToolsModel> tools;
    std::unique_ptr<ClipboardHistory> clipboard;
    std::unique_ptr<WindowKeys> keys;
    SettingsController controller;

    // The order counts: fixtures first, then the services, then the context that points to them,
    // and show() at the end, when the panes have everything they stand on.
    Window()
    {
        TempEnv& env = rig.base.env;
        QDir(env.home()).mkdir(u".claude"_s);
        QDir(env.home()).mkdir(u".codex"_s);
        // The scripts pane's fixtures: scripts and a log of runs with long lines.
        const QString scripts = env.home() + u"/Documents/Scripts"_s;
        QDir().mkpath(scripts);
        const QString fixtures = QStringLiteral(SETTINGS_FIXTURES);
        for (const QString& name : QDir(fixtures + u"/scripts"_s).entryList(QDir::Files))
            QFile::copy(fixtures + u"/scripts/"_s + name, scripts + u'/' + name);
        QFile runs(fixtures + u"/script-runs.json"_s);
        // Without this fixture the window still opens, but the tab test then finds no `run:`
        // widget and fails.
        if (runs.open(QIODevice::ReadOnly))
            env.writeFile(TavioHome::file(u"script-runs.json"_s), runs.readAll());
        Defaults& defaults = rig.base.defaults;
        // Comes before the voice, which is given `*recognizer`.
        recognizer = std::make_unique<CommandRecognizer>(defaults);
        voice = std::make_unique<Voice>(VoiceServices {
            capture, *recognizer, system, out, engine, defaults, rig.base.clock, std::nullopt });
        connector = std::make_unique<Connector>(rig.base.secrets, pasteboard, rig.base.workspace,
            defaults, rig.base.hub, runner, rig.base.clock);
        tools = std::make_unique<ToolsModel>(defaults, rig.base.clock);
        clipboard = std::make_unique<ClipboardHistory>(
            pasteboard, rig.base.workspace, defaults, rig.base.clock, ClipStore::standard());
        keys = std::make_unique<WindowKeys>(hotKeys, windows, rig.base.workspace, defaults);
        // The rig supplies the common part and the rest is added here as plain pointers: ownership
        // stays with Window, so the context must not be used after it.
        SettingsContext context = rig.context();
        context.connector = connector.get();
        context.tools = tools.get();
        context.pasteboard = &pasteboard;
        context.session = &session;
        context.voice = voice.get();
        context.audio = &capture;
        context.recognizer = recognizer.get();
        context.clipboard = clipboard.get();
        context.windowKeys = keys.get();
        context.feedBase = QUrl(u"http://127.0.0.1:1/"_s);
        controller.setContext(context);
        controller.show(SettingsSection::general);
    }

    SettingsView* view() const { return controller.view(); }
    QScrollArea* scroll() const { return view()->findChild<QScrollArea*>(u"scroll"_s); }
    QScrollBar* bar() const { return scroll()->verticalScrollBar(); }
    // Lets the events posted by the tab change run, so that the caller doesn't look at the page
    // before they are handled.
    void open(SettingsTab tab)
    {
        view()->chooseTab(tab);
        QCoreApplication::processEvents();
    }

    // Scrolls the page until the widget's middle shows, once the page is laid out.
    bool showInView(QWidget* widget) const
    {
        // The scroll is repeated on each try because the page may still be growing, which would
        // push the widget away from where an earlier scroll left it. Gives false if the middle
        // hasn't shown when the wait runs out.
        return QTest::qWaitFor([&] {
            scroll()->ensureWidgetVisible(widget, 10, 60);
            const QPoint middle = widget->mapTo(scroll()->viewport(), widget->rect().center());
            return scroll()->viewport()->rect().contains(middle);
        });
    }

    // Every file the settings write: the defaults, the rules, the sources, the themes…
    QMap<QString, QByteArray> files() const
    {
        // A QMap sorts its paths, so the keys of two snapshots can be compared directly as lists.
        QMap<QString, QByteArray> read;
        for (const QString& root : { rig.base.env.config(), rig.base.env.support() }) {
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    read.insert(path, file.readAll());
            }
        }
        return read;
    }
};

// Time pickers are covered by QAbstractSpinBox, from which QTimeEdit descends.
bool takesWheel(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QSlider*>(widget);
}

// What a value control shows.
QString valueOf(const QWidget* widget)
{
    if (auto* box = qobject_cast<const QComboBox*>(widget))
        return box->currentText();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return spin->text();
    // Only a slider is left at this point, provided the widget passed takesWheel(); for another
    // kind the cast would give null.
    return QString::number(qobject_cast<const QSlider*>(widget)->value());
}

// The channels are made linear before they are weighted. The three weights add up to 1, so black
// gives 0 and white gives 1.
double luminance(const QColor& colour)
{
    const auto channel
        = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
        + 0.0722 * channel(colour.blueF());
}

// WCAG 2's contrast ratio.
double contrastRatio(const QColor& a, const QColor& b)
{
    const double x = luminance(a);
    const double y = luminance(b);
    // The lighter colour is always on top, so the order of the arguments doesn't matter: black and
    // white give 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

class SettingsPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A wheel turned over a drop-down, a spin box, a time picker or a slider that was never
    // clicked scrolls the page and changes nothing stored; once clicked, the control takes it.
    void wheelScrollsPastControls()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(w.controller.window()));
        // The connector's tools are listed when its pane shows.
        w.open(SettingsTab::advanced);
        QTRY_VERIFY(!w.connector->tools().isEmpty());
        // Taken once the tools are listed, so that anything stored while the window fills up isn't
        // put down to the wheel.
        const QMap<QString, QByteArray> before = w.files();
        // With an empty snapshot the comparison at the end would pass without having compared a
        // file.
        QVERIFY(before.size() > 0);
        QStringList seen;
        for (const SettingsTab tab : allSettingsTabs()) {
            w.open(tab);
            // The page must have room to scroll, or a wheel turn that moves nothing would look the
            // same as one the control swallowed.
            QVERIFY2(w.bar()->maximum() > 0, qPrintable(toString(tab)));
            for (QWidget* control : w.view()->form()->findChildren<QWidget*>()) {
                // Hidden controls are passed over, including those of tabs already left that may
                // still be among the form's children.
                if (!takesWheel(control) || !control->isVisibleTo(w.controller.window()))
                    continue;
                const QString name = toString(tab) + u":"_s + control->objectName();
                QVERIFY2(w.showInView(control), qPrintable(name));
                const QString shown = valueOf(control);
                const int at = w.bar()->value();
                // Turns towards the side that has room: up (120) from anywhere below the top, down
                // (-120) when the page is at the top.
                const int delta = at > w.bar()->minimum() ? 120 : -120;
                wheel(control, delta);
                // The wheel must not bring focus either, since a focused control takes the next
                // turn and would change its value.
                QVERIFY2(!control->hasFocus(), qPrintable(name));
                QVERIFY2(valueOf(control) == shown, qPrintable(name));
                QVERIFY2(delta > 0 ? w.bar()->value() < at : w.bar()->value() > at,
                    qPrintable(name + u" "_s + QString::number(at) + u" "_s
                        + QString::number(w.bar()->value()) + u"/"_s
                        + QString::number(w.bar()->maximum()) + u" y "_s
                        + QString::number(
                            control->mapTo(w.controller.window(), control->rect().center()).y())));
                seen.append(name);
            }
        }
        // The panes' drop-downs, spin boxes, time picker and slider were all there.
        for (const QString& name : { u"notifications:toastSeconds"_s, u"notifications:moneyWait"_s,
                 u"notifications:dayEndTime"_s, u"notifications:quietStart"_s,
                 u"notifications:quietEnd"_s, u"notifications:level"_s })
            QVERIFY2(seen.contains(name), qPrintable(name));
        // The list of names shows that the loop really met these controls, as it skips whatever
        // isn't visible. Here and below one control with the right prefix is enough.
        QVERIFY(std::any_of(seen.cbegin(), seen.cend(),
            [](const QString& name) { return name.startsWith(u"advanced:tool:claude-code:"_s); }));
        QVERIFY(std::any_of(seen.cbegin(), seen.cend(),
            [](const QString& name) { return name.startsWith(u"general:"_s); }));
        QVERIFY(std::any_of(seen.cbegin(), seen.cend(),
            [](const QString& name) { return name.startsWith(u"links:"_s); }));
        // A change still waiting for its pause would otherwise reach the disk only after the
        // comparison.
        w.controller.model()->flush();
        const QMap<QString, QByteArray> after = w.files();
        // The keys show whether a file was added or removed; the loop then compares the contents.
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));

        // Clicked, the toast's duration takes the wheel and saves what it shows.
        w.open(SettingsTab::notifications);
        QComboBox* seconds = nullptr;
        // The panes of the tabs left are gone once the loop has run.
        for (QComboBox* box : w.view()->form()->findChildren<QComboBox*>(u"toastSeconds"_s))
            if (box->isVisibleTo(w.controller.window()))
                seconds = box;
        QVERIFY(seconds);
        QVERIFY(w.showInView(seconds));
        // Gives the focus with the reason a click would carry, without depending on where a click
        // lands.
        seconds->setFocus(Qt::MouseFocusReason);
        QVERIFY(seconds->hasFocus());
        const int index = seconds->currentIndex();
        // One notch down selects the next entry, so the duration set at the start must not be the
        // last in the list.
        wheel(seconds, -120);
        QCOMPARE(seconds->currentIndex(), index + 1);
        // What is stored is the entry's data, the number of seconds, not its index or its text.
        QCOMPARE(w.rig.base.defaults.integer(u"toast.seconds"_s),
            std::optional<qint64>(seconds->currentData().toInt()));
    }

    // Each tab and each search opens at the top of its page, whose panes keep to the
    // viewport's width.
    void pagesFitAndOpenAtTheTop()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(w.controller.window()));
        // The connector's tools are listed when its pane shows.
        w.open(SettingsTab::advanced);
        QTRY_VERIFY(!w.connector->tools().isEmpty());
        for (const SettingsTab tab : allSettingsTabs()) {
            // The page is sent to its end first, so that the 0 read after opening comes from the
            // tab change and not from a page that never moved. The search further down is prepared
            // in the same way.
            w.bar()->setValue(w.bar()->maximum());
            w.open(tab);
            QCOMPARE(w.bar()->value(), 0);
            // Laid out, wrapped lines at their heights.
            QTest::qWait(100);
            QVERIFY2(w.view()->form()->width() <= w.scroll()->viewport()->width(),
                qPrintable(toString(tab)));
            if (tab == SettingsTab::advanced) {
                // The scripts' runs and the connector's rules are on the page.
                const QList<QWidget*> runs = w.view()->form()->findChildren<QWidget*>();
                QVERIFY(std::any_of(runs.cbegin(), runs.cend(), [&](QWidget* widget) {
                    return widget->objectName().startsWith(u"run:"_s)
                        && widget->isVisibleTo(w.controller.window());
                }));
            }
            const int checked = checkFits(w.view()->form(), w.scroll()->viewport());
            // A check that fails inside checkFits() doesn't leave this function, so the tab's name
            // can still be added to the log.
            if (QTest::currentTestFailed())
                qWarning("in the tab %s", qPrintable(toString(tab)));
            // A low count would mean that the page had hardly anything on it and that its fit
            // proved little.
            QVERIFY(checked > 20);
        }
        w.bar()->setValue(w.bar()->maximum());
        w.view()->search()->setText(u"heures calmes"_s);
        QCoreApplication::processEvents();
        QCOMPARE(w.bar()->value(), 0);
    }

    // The style's texts are readable on the grounds they are drawn on (WCAG 2: 4.5 : 1).
    void contrast_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("ground");
        // The rows come from the style's own list, so a pair added there is tested without a
        // change here.
        for (const SettingsStyle::ColourPair& pair : SettingsStyle::colourPairs())
            QTest::newRow(qPrintable(pair.name)) << pair.text << pair.ground;
    }
    void contrast()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, ground);
        const double ratio = contrastRatio(text, ground);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio, 'f', 2)));
    }

    // The window draws those colours: its rows' ground, the sidebar's footer, a check box's
    // outline and a removal's text.
    void styleDrawsItsColours()
    {
        // Fixes the number of pairs, so that contrast() can't lose a row unnoticed. Adding or
        // removing a pair means changing this number as well.
        QCOMPARE(SettingsStyle::colourPairs().size(), 13);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(w.controller.window()));
        w.open(SettingsTab::advanced);
        QTRY_VERIFY(!w.connector->tools().isEmpty());
        QWidget* window = w.controller.window();
        auto* version
            = window->findChild<QWidget*>(u"sidebarFooter"_s)->findChild<QLabel*>(u"version"_s);
        QCOMPARE(version->palette().color(QPalette::WindowText), Palette::quiet);
        auto* on = child<QCheckBox>(w.view()->form(), u"on"_s);
        // The box has to be unchecked, because a checked one is filled with amber, as the end of
        // this test shows.
        QVERIFY(!on->isChecked());
        const QImage box = on->grab().toImage();
        QSet<QRgb> colours;
        // Reads only the first 18 columns, which keeps most of the label out of the set of
        // colours.
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < 18 && x < box.width(); ++x)
                colours.insert(box.pixel(x, y) & 0xffffff);
        // The mask drops the alpha byte on both sides, so only red, green and blue are compared.
        QVERIFY(colours.contains(Palette::outline.rgb() & 0xffffff));
        QPushButton* remove = nullptr;
        // Several buttons may share this object name, so the text decides; if more than one
        // matches, the last is kept.
        for (QPushButton* button : w.view()->form()->findChildren<QPushButton*>(u"remove"_s))
            if (button->text() == u"Retirer"_s)
                remove = button;
        QVERIFY(remove);
        QVERIFY(remove->property("destructive").toBool());
        // The 16 pixels on top of the text's own width leave room around it, so that the label
        // isn't cut.
        QVERIFY(remove->width() >= remove->fontMetrics().horizontalAdvance(remove->text()) + 16);

        // A checked box: amber, with its dark mark inside.
        w.open(SettingsTab::notifications);
        QCheckBox* toast = nullptr;
        for (QCheckBox* found : w.view()->form()->findChildren<QCheckBox*>(u"toastOn"_s))
            if (found->isVisibleTo(window))
                toast = found;
        QVERIFY(toast && toast->isChecked());
        const QImage checked = toast->grab().toImage();
        // Starts as a null rectangle and grows with each pixel that is exactly amber, ending as
        // the bounds of the filled box. Blended pixels at the edges don't count.
        QRect indicator;
        for (int y = 0; y < checked.height(); ++y)
            for (int x = 0; x < checked.width(); ++x)
                if (checked.pixelColor(x, y) == Palette::amber)
                    indicator |= QRect(x, y, 1, 1);
        // Inside its rounded corners.
        const QRect inside = indicator.adjusted(3, 3, -3, -3);
        // Counts the dark pixels within the trimmed box. Lightness runs from 0 to 255, so under 60
        // leaves out the amber and the lighter blends around the mark.
        int mark = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (checked.pixelColor(x, y).lightness() < 60)
                    ++mark;
        // The size makes sure that a whole box was found and not a few amber pixels; more than 4
        // dark ones are needed for the mark to count as drawn.
        QVERIFY2(indicator.width() >= 10 && indicator.height() >= 10 && mark > 4,
            qPrintable(QString::number(indicator.width()) + u" "_s + QString::number(mark)));
    }
};

TAVIO_TEST(SettingsPagesTest)
#include "SettingsPagesTest.moc"
