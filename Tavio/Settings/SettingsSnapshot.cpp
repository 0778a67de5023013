/*
 * Draws the settings window's frame into a PNG and turns the outcome into an exit status. run()
 * sets up the application and queues draw() for the event loop; draw() builds frame(), waits for
 * the file and ends the loop. The two share the written flag, which is set only once the file is
 * done.
 */
#include "Tavio/Settings/SettingsSnapshot.h"

#include "Base/Failure.h"
#include "Tavio/Settings/Palette.h"
#include "Tavio/Settings/SettingsView.h"
#include "VunKit/Views/AppBackdrop.h"
#include "VunKit/Views/AppIdentity.h"
#include "VunKit/Views/Snapshot.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace SettingsSnapshot {

namespace {

// The path is taken by value because the coroutine can outlive the call that started it. The flag
// belongs to run(), whose frame stays alive while the loop runs.
QCoro::Task<> draw(QString path, bool* written)
{
    try {
        QCoro::Task<> writing = writeWindowSnapshot(frame(), QSize(680, 520), true, path);
        co_await writing;
    } catch (const Failure&) {
        QCoreApplication::exit(1);
        co_return;
    }
    std::fprintf(stdout, "%s\n", qPrintable(path));
    std::fflush(stdout);
    *written = true;
    QCoreApplication::exit(0);
}

} // namespace

QWidget* frame()
{
    auto* inner = new QWidget;
    auto* line = new QHBoxLayout(inner);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto* sidebar = new SettingsSidebar;
    sidebar->setSelection(SettingsTab::general);
    line->addWidget(SettingsSidebar::framed(sidebar));
    line->addWidget(SettingsSidebar::divider());
    line->addStretch(1);
    auto* backdrop = new AppBackdrop(AppIdentity::tavio(), Palette::panel, inner);
    backdrop->setObjectName(u"settingsFrame"_s);
    QPalette colours = backdrop->palette();
    colours.setColor(QPalette::Window, Palette::panel);
    colours.setColor(QPalette::WindowText, Palette::text);
    colours.setColor(QPalette::Text, Palette::text);
    colours.setColor(QPalette::PlaceholderText, Palette::quiet);
    colours.setColor(QPalette::Base, QColor(44, 39, 35));
    backdrop->setPalette(colours);
    return backdrop;
}

int run(int argc, char** argv, const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        std::fputs("usage: Tavio --settings-snapshot <file.png>\n", stderr);
        return 64;
    }
    // Must come before QApplication, which loads its platform plugin on construction. An empty
    // value counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Tavio"_s);
    const QString path = arguments.first();
    bool written = false;
    // Waits for the loop to start, since exit() has no effect before exec(). If the loop ends with
    // 0 while written is false, run() returns 1.
    QTimer::singleShot(0, &app, [path, &written] { draw(path, &written); });
    const int status = QApplication::exec();
    // A loop that ended without the file is a failure, whatever ended it.
    return written ? status : (status == 0 ? 1 : status);
}

} // namespace SettingsSnapshot
