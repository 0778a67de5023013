#include "VunKit/Views/WhatsNewWindow.h"

#include "VunKit/Views/AppBundle.h"
#include "VunKit/Views/VunKitApp.h"
#include "VunKit/Views/WhatsNewView.h"

#include "Base/Defaults.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

QPointer<QWidget>& window()
{
    static QPointer<QWidget> open;
    return open;
}

} // namespace

namespace WhatsNewWindow {

QString bundledChangelog()
{
    QFile file(u":/fr.vun.tavio/CHANGELOG.md"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(file.readAll());
    return decoder.hasError() ? QString() : text;
}

void showIfUpdated(const QString&, Defaults& defaults)
{
    const auto version = AppBundle::version();
    if (!version)
        return;
    WhatsNew::pending(*version, bundledChangelog(), defaults, defaults.path());
}

QWidget* show(const QString& appName, const std::optional<QList<ChangelogEntry>>& entries)
{
    if (QWidget* previous = window().data()) {
        previous->close();
        delete previous;
    }
    auto* shown = new QWidget(nullptr,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    shown->setObjectName(u"whatsNewWindow"_s);
    shown->setWindowTitle(u"Quoi de neuf"_s);
    auto* layout = new QVBoxLayout(shown);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<QWidget> self(shown);
    auto* view = new WhatsNewView(
        appName, entries.value_or(WhatsNew::parse(bundledChangelog())),
        [self] {
            if (self)
                self->close();
        },
        shown);
    layout->addWidget(view);
    shown->setFixedSize(view->size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), shown->size());
        frame.moveCenter(screen->availableGeometry().center());
        shown->move(frame.topLeft());
    }
    window() = shown;
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

QWidget* current()
{
    return window().data();
}

} // namespace WhatsNewWindow
