#pragma once

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QWidget>

// Renders a body at the launcher's width; saved as <name>.png in $TAVIO_GRAB_DIR when it is set,
// for a person to look at.
// Sized to its content unless told to keep its size.
inline QImage grabBody(QWidget& body, const QString& name, int width = 680, bool fit = true)
{
    if (fit) {
        body.adjustSize();
        body.resize(width, body.height());
    }
    QPalette palette = body.palette();
    palette.setColor(QPalette::Window, QColor(30, 26, 23));
    body.setPalette(palette);
    body.setAutoFillBackground(true);
    const QImage image = body.grab().toImage();
    const QString folder = qEnvironmentVariable("TAVIO_GRAB_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// The visible labels' texts, in the order they were made.
inline QStringList shownTexts(const QWidget& body)
{
    QStringList texts;
    for (const QLabel* label : body.findChildren<QLabel*>())
        if (label->isVisibleTo(&body) && !label->text().isEmpty())
            texts.append(label->text());
    return texts;
}
