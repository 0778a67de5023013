#pragma once

#include <QImage>
#include <QStringList>

// QR codes in a picture, through ZXing.
namespace QrReader {

// The text of every QR code found, in the reader's order; codes without text are skipped, and
// a picture that cannot be read gives none.
QStringList payloads(const QImage& image);

} // namespace QrReader
