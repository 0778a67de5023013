#include "VunKit/Views/Snapshot.h"

#include <QBuffer>
#include <QCoroTimer>
#include <QImage>
#include <QLayout>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

void write(const QByteArray& bytes, const QString& path)
{
    if (bytes.isEmpty())
        throw SnapshotFailure(SnapshotFailure::Reason::noImage);
    QSaveFile file(path);
    // QSaveFile would make nothing of a missing folder either; say which.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw SnapshotFailure(
            SnapshotFailure::Reason::write, u"%1 : %2"_s.arg(path, file.errorString()));
}

} // namespace

QString SnapshotFailure::description() const
{
    switch (m_reason) {
    case Reason::noImage:
        return u"L'image de la fenêtre n'a pas pu être produite."_s;
    case Reason::write:
        return u"Impossible d'écrire l'image (%1)."_s.arg(m_detail);
    case Reason::closed:
        return u"La fenêtre a été fermée avant d'être capturée."_s;
    }
    return {};
}

QPalette snapshotPalette(bool dark)
{
    if (!dark)
        return QPalette(QColor(0xEC, 0xEC, 0xEC), QColor(0xFF, 0xFF, 0xFF));
    QPalette p;
    const QColor window(0x2A, 0x2A, 0x2C);
    const QColor base(0x1E, 0x1E, 0x1E);
    const QColor text(0xF2, 0xF2, 0xF2);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3C));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Light, QColor(0x55, 0x55, 0x58));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x48));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x32));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x2F, 0x6F, 0xD6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x5A, 0x9B, 0xF5));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    QColor placeholder = text;
    placeholder.setAlpha(128);
    p.setColor(QPalette::PlaceholderText, placeholder);
    p.setColor(QPalette::BrightText, Qt::white);
    return p;
}

void writeSnapshot(QWidget& view, int width, bool dark, const QString& path)
{
    view.setPalette(snapshotPalette(dark));
    view.ensurePolished();
    if (view.layout())
        view.layout()->activate();
    const int height
        = view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height();
    view.resize(width, qMax(height, 1));
    if (view.layout())
        view.layout()->activate();

    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    view.render(&image);
    write(png(image), path);
}

QCoro::Task<> writeWindowSnapshot(QWidget* view, QSize size, bool dark, QString path)
{
    auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setObjectName(u"snapshotWindow"_s);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setPalette(snapshotPalette(dark));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setFixedSize(size);
    layout->addWidget(view, 0, Qt::AlignCenter);
    window->setGeometry(-20000, 0, size.width(), size.height());
    window->show();

    QPointer<QWidget> guard(window);
    co_await QCoro::sleepFor(1500ms);
    if (!guard)
        throw SnapshotFailure(SnapshotFailure::Reason::closed);

    if (window->layout())
        window->layout()->activate();
    const QPixmap pixmap = window->grab();
    write(png(pixmap.toImage()), path);
}
