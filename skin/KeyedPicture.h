// The window as its skin paints it, and the two means that make its key-coloured pixels
// see-through, both taken from this one picture so that they always agree:
// - the shape: every pixel but the key's; it takes the input everywhere and is what X11 shows
//   without a compositor, where a translucent window's transparent pixels come out black;
// - the picture with every key pixel fully transparent: what a compositor shows (Wayland,
//   where a window's shape limits only its input, and X11 with a compositor).
#pragma once

#include <QImage>
#include <QRegion>

class CKeyedPicture {
public:
    CKeyedPicture() = default;
    // `picture`: the window's client area as painted, one pixel per window pixel.
    CKeyedPicture(const QImage& picture, QRgb key);

    bool isNull() const { return m_painted.isNull(); }
    // The window's pixels that are not the key colour; the whole rectangle when none is.
    const QRegion& Shape() const { return m_shape; }
    // The picture with the key pixels at alpha 0 (premultiplied), every other pixel opaque;
    // to be drawn with QPainter::CompositionMode_Source, so that the zero alpha replaces
    // what lies beneath instead of blending into it.
    const QImage& Painted() const { return m_painted; }

private:
    QRegion m_shape;
    QImage m_painted;
};
