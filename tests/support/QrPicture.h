#pragma once

#include <QImage>
#include <QString>

#include <qrencode.h>

// A QR code of the text drawn by libqrencode, black on white with its quiet zone, `scale`
// pixels a module. Header only: a test that uses it links libqrencode.
inline QImage qrPicture(const QString& text, int scale = 6)
{
    const QByteArray bytes = text.toUtf8();
    QRcode* code = QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return {};
    const int quiet = 4;
    const int side = (code->width + 2 * quiet) * scale;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        picture.setPixel(
                            (x + quiet) * scale + dx, (y + quiet) * scale + dy, qRgb(0, 0, 0));
    QRcode_free(code);
    return picture;
}
