#include "Platform/QrReader.h"

#include <ZXing/ReadBarcode.h>

namespace QrReader {

QStringList payloads(const QImage& image)
{
    if (image.isNull())
        return {};
    // One luminance byte per pixel is what the reader works on anyway.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
        ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    QStringList found;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        const std::string text = result.text();
        if (!text.empty())
            found.append(QString::fromStdString(text));
    }
    return found;
}

} // namespace QrReader
