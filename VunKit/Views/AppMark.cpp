#include "VunKit/Views/AppMark.h"

#include "VunKit/Views/AppBundle.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace {

QString withoutDiacritics(const QString& text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out.normalized(QString::NormalizationForm_C);
}

// Read by the handler its suffix names: a reader left to guess loads every image plugin of Qt
// to ask each one, and they stay loaded.
QPixmap loaded(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace

QPixmap AppMark::ownIcon()
{
    const QIcon window = QGuiApplication::windowIcon();
    if (!window.isNull()) {
        const QPixmap pixmap = window.pixmap(256, 256);
        if (!pixmap.isNull())
            return pixmap;
    }
    return loaded(u":/fr.vun.tavio/AppIcon.png"_s);
}

QPixmap AppMark::icon(const QString& name)
{
    if (AppBundle::isInstalled()) {
        QString id = QGuiApplication::desktopFileName();
        if (id.isEmpty())
            id = u"fr.vun."_s + name.toLower();
        const QIcon themed = QIcon::fromTheme(id);
        if (!themed.isNull())
            return themed.pixmap(256, 256);
    } else {
        const QString design = u"design/"_s + withoutDiacritics(name);
        for (const QString& path : { u"assets/AppIcon.png"_s, u"assets/AppIcon.svg"_s,
                 design + u".png"_s, design + u".svg"_s }) {
            const QPixmap pixmap = loaded(path);
            if (!pixmap.isNull())
                return pixmap;
        }
    }
    return ownIcon();
}
