/*
 * Builds both views of the skin picture at once. The picture is made opaque, a one-bit mask taken
 * from the key colour becomes the shape, and the key pixels of a premultiplied copy are set to 0.
 */
#include "skin/KeyedPicture.h"

#include <QBitmap>

CKeyedPicture::CKeyedPicture(const QImage& picture, QRgb key)
{
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    m_shape = QRegion(QBitmap::fromImage(opaque.createMaskFromColor(key, Qt::MaskInColor)));
    m_painted = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // An opaque pixel of the premultiplied copy has alpha 255, so the key is compared with its
    // alpha forced to 255.
    const QRgb keyPixel = qRgb(qRed(key), qGreen(key), qBlue(key));
    for (int y = 0; y < m_painted.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_painted.scanLine(y));
        for (int x = 0; x < m_painted.width(); ++x) {
            if (line[x] == keyPixel)
                line[x] = 0;
        }
    }
}
