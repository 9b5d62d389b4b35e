#include "tools/skin-art/SkinArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>
#include <iterator>

namespace {

constexpr int kWidth = 590;
constexpr int kHeight = 300;
const QRgb kSeeThrough = qRgb(255, 0, 0);

// Where the window's controls sit (client pixels): the art frames them.
const QRect kCloseButton(14, 14, 42, 34);
const int kButtonRows[] = {14, 64, 114, 164};
// The panels hold the text lines, the bar and the status line, each line's whole box inside
// the panel's edge: the text's colours are fixed, so the panel alone gives them their contrast.
const QRect kTextPanel(8, 108, 426, 104);
const QRect kBarWell(8, 210, 574, 76);
constexpr qreal kPlateRadius = 8;

// A plate's fill, from top to bottom.
struct PlateLook {
    QColor top;
    QColor bottom;
};

struct SkinLook {
    QColor top;
    QColor bottom;
    QColor sheen;      // the light band of the gradation
    QColor panel;      // behind the text lines, the bar and the status line: opaque
    PlateLook plate;   // behind each button
    PlateLook lit;     // behind a button under the mouse
    QColor glow;       // along the edge of a lit plate
    QColor plateEdge;
    QColor rim;        // the window's outline
    QColor logo;
    QColor ring;       // around the cut-out
};

QPainterPath RoundedWindow()
{
    QPainterPath window;
    window.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 26, 26);
    return window;
}

void DrawBackground(QPainter& painter, const SkinLook& look)
{
    QLinearGradient ground(0, 0, kWidth * 0.3, kHeight);
    ground.setColorAt(0, look.top);
    ground.setColorAt(1, look.bottom);
    painter.fillRect(QRect(0, 0, kWidth, kHeight), ground);
    // The gradation's light band, running corner to corner.
    QLinearGradient band(0, 0, kWidth, kHeight);
    QColor clear = look.sheen;
    clear.setAlpha(0);
    band.setColorAt(0.0, clear);
    band.setColorAt(0.42, clear);
    band.setColorAt(0.5, look.sheen);
    band.setColorAt(0.58, clear);
    band.setColorAt(1.0, clear);
    painter.fillRect(QRect(0, 0, kWidth, kHeight), band);
}

// A button's plate; a lit one glows along its edge, away from the caption in its middle.
void DrawPlate(QPainter& painter, const QRect& button, const SkinLook& look, bool lit)
{
    const PlateLook& fill = lit ? look.lit : look.plate;
    const QRectF plate = QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient face(0, button.top(), 0, button.bottom());
    face.setColorAt(0, fill.top);
    face.setColorAt(1, fill.bottom);
    painter.setPen(QPen(look.plateEdge, 1));
    painter.setBrush(face);
    painter.drawRoundedRect(plate, kPlateRadius, kPlateRadius);
    if (!lit)
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(look.glow, 3));
    painter.drawRoundedRect(plate.adjusted(2, 2, -2, -2), kPlateRadius - 2, kPlateRadius - 2);
}

void DrawPanels(QPainter& painter, const SkinLook& look, bool lit)
{
    painter.setPen(QPen(look.plateEdge, 1));
    painter.setBrush(look.panel);
    // Corners tight enough to stay clear of the notice line's box in the panel's corner.
    painter.drawRoundedRect(QRectF(kTextPanel).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.drawRoundedRect(QRectF(kBarWell).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    for (int y : kButtonRows)
        DrawPlate(painter, QRect(436, y, 140, 48), look, lit);
    DrawPlate(painter, kCloseButton, look, lit);
}

void DrawLogo(QPainter& painter, const SkinLook& look)
{
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(40);
    title.setBold(true);
    title.setItalic(true);
    painter.setFont(title);
    QColor shadow = look.bottom.darker(200);
    shadow.setAlpha(160);
    painter.setPen(shadow);
    painter.drawText(QPoint(76, 64), QStringLiteral("Vizedo"));
    painter.setPen(look.logo);
    painter.drawText(QPoint(74, 62), QStringLiteral("Vizedo"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(13);
    line.setBold(true);
    painter.setFont(line);
    painter.drawText(QPoint(78, 86), QStringLiteral("X-MODEM  \u00b7  Y-MODEM  \u00b7  RS-232"));
}

// A ring drawn around a cut-out so that the hole looks made, not missing.
void DrawRing(QPainter& painter, const QPainterPath& hole, const SkinLook& look)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(look.ring.darker(160), 7));
    painter.drawPath(hole);
    painter.setPen(QPen(look.ring, 4));
    painter.drawPath(hole);
    painter.setPen(QPen(look.ring.lighter(150), 1.5));
    painter.drawPath(hole.translated(-0.7, -0.7));
}

void DrawDrop(QPainter& painter, QPointF centre, qreal radius, const QColor& water)
{
    QRadialGradient body(centre + QPointF(-radius * 0.35, -radius * 0.35), radius * 1.3);
    QColor light = water.lighter(160);
    light.setAlpha(200);
    QColor deep = water;
    deep.setAlpha(120);
    body.setColorAt(0, light);
    body.setColorAt(1, deep);
    painter.setPen(QPen(water.darker(140), 1));
    painter.setBrush(body);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 190));
    painter.drawEllipse(centre + QPointF(-radius * 0.4, -radius * 0.4), radius * 0.22, radius * 0.16);
}

QPainterPath Teardrop(QPointF centre, qreal radius)
{
    QPainterPath drop;
    drop.moveTo(centre.x(), centre.y() - radius * 2.1);
    drop.cubicTo(centre.x() + radius * 0.5, centre.y() - radius * 1.2, centre.x() + radius,
                 centre.y() - radius * 0.6, centre.x() + radius, centre.y());
    drop.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 0, -180);
    drop.cubicTo(centre.x() - radius, centre.y() - radius * 0.6, centre.x() - radius * 0.5,
                 centre.y() - radius * 1.2, centre.x(), centre.y() - radius * 2.1);
    drop.closeSubpath();
    return drop;
}

// Pixels outside `shape` (by their centres) become the see-through colour; the pixels along
// its edge become the rim; no other pixel may be the see-through colour by chance.
QImage Shaped(const QImage& art, const QPainterPath& shape, const QColor& rim)
{
    QImage image = art.convertToFormat(QImage::Format_RGB32);
    std::vector<char> inside(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            inside[static_cast<size_t>(y) * kWidth + x] = shape.contains(QPointF(x + 0.5, y + 0.5));
    }
    const auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight && inside[static_cast<size_t>(y) * kWidth + x];
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!in(x, y))
                image.setPixel(x, y, kSeeThrough);
            else if (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1))
                image.setPixel(x, y, rim.rgb());
            else if (image.pixel(x, y) == kSeeThrough)
                image.setPixel(x, y, qRgb(254, 0, 0));
        }
    }
    return image;
}

QImage DrawSkin(const SkinLook& look, const QPainterPath& hole, bool drops, bool lit)
{
    QImage art(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&art);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawBackground(painter, look);
    if (drops) {
        const QColor water = look.ring;
        const QPointF places[] = {{300, 30}, {328, 84}, {262, 96}, {560, 236}, {470, 284}, {36, 268},
                                  {520, 286}, {60, 96}, {24, 70}, {355, 288}};
        const qreal sizes[] = {7, 5, 4, 6, 5, 7, 3, 5, 4, 4};
        for (size_t i = 0; i < std::size(places); ++i)
            DrawDrop(painter, places[i], sizes[i], water);
    }
    DrawPanels(painter, look, lit);
    DrawLogo(painter, look);
    DrawRing(painter, hole, look);
    painter.end();
    return Shaped(art, RoundedWindow().subtracted(hole), look.rim);
}

QImage RedSkin(bool lit)
{
    const SkinLook look{QColor(0x8a, 0x1c, 0x16), QColor(0x24, 0x04, 0x03), QColor(255, 190, 170, 60),
                        QColor(0x12, 0x03, 0x02), {QColor(0x17, 0x04, 0x03), QColor(0x0c, 0x02, 0x01)},
                        {QColor(0x16, 0x04, 0x03), QColor(0x0c, 0x02, 0x01)}, QColor(0xe0, 0x4a, 0x38, 200),
                        QColor(255, 200, 190, 70), QColor(0x16, 0x02, 0x01), QColor(0xff, 0xdc, 0xd2),
                        QColor(0xc9, 0xa2, 0x8c)};
    QPainterPath porthole;
    porthole.addEllipse(QPointF(390, 58), 22, 22);
    QPainterPath notch;
    notch.addEllipse(QPointF(295, 304), 16, 16);
    return DrawSkin(look, porthole.united(notch), false, lit);
}

QImage BlueSkin(bool lit)
{
    const SkinLook look{QColor(0x24, 0x5c, 0x9c), QColor(0x05, 0x12, 0x2a), QColor(200, 235, 255, 60),
                        QColor(0x03, 0x07, 0x0f), {QColor(0x07, 0x0e, 0x22), QColor(0x03, 0x06, 0x0f)},
                        {QColor(0x06, 0x0d, 0x20), QColor(0x03, 0x06, 0x0f)}, QColor(0x4a, 0x9c, 0xe8, 200),
                        QColor(190, 225, 255, 70), QColor(0x02, 0x08, 0x16), QColor(0xd8, 0xee, 0xff),
                        QColor(0x9c, 0xb4, 0xc8)};
    QPainterPath slot;
    slot.addRoundedRect(QRectF(318, 44, 94, 22), 11, 11);
    QPainterPath notch;
    notch.addRoundedRect(QRectF(250, 290, 90, 20), 10, 10);
    return DrawSkin(look, slot.united(notch), false, lit);
}

// The Green skin in two kinds, by the colours of the text it carries. Purple text lines and
// hover captions with pale blue normal captions: light panels, dark plates that turn light when
// lit. Yellow text lines and hover captions with grey normal captions: dark panels and plates,
// plates that stay dark when lit.
enum class GreenText { Purple, Yellow };

QImage GreenSkin(GreenText text, bool lit)
{
    const bool purple = text == GreenText::Purple;
    const SkinLook look{QColor(0xea, 0xfa, 0xee), QColor(0x6f, 0xbf, 0x89), QColor(255, 255, 255, 90),
                        purple ? QColor(0xf2, 0xfa, 0xf4) : QColor(0x0b, 0x26, 0x16),
                        {QColor(0x0a, 0x2a, 0x17), QColor(0x04, 0x14, 0x0a)},
                        purple ? PlateLook{QColor(0xf6, 0xfd, 0xf8), QColor(0xe0, 0xf4, 0xe6)}
                               : PlateLook{QColor(0x0c, 0x2c, 0x19), QColor(0x05, 0x1a, 0x0c)},
                        QColor(0x3f, 0xa8, 0x6a, 200), QColor(40, 110, 65, 120), QColor(0x24, 0x5e, 0x39),
                        QColor(0x1d, 0x5a, 0x36), QColor(0x3f, 0xa8, 0x8a)};
    return DrawSkin(look, Teardrop(QPointF(392, 70), 18), true, lit);
}

// An icon drawn in a square of `side` logical pixels, at `scale` device pixels per pixel.
template <typename Draw>
QImage DrawIcon(int side, int scale, Draw draw)
{
    QImage icon(side * scale, side * scale, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    draw(painter, static_cast<qreal>(side));
    return icon;
}

void DrawGem(QPainter& painter, qreal side, const QColor& color, bool lit)
{
    const qreal c = side / 2;
    QPainterPath gem;
    gem.moveTo(c, 1.5);
    gem.lineTo(side - 2.5, c);
    gem.lineTo(c, side - 1.5);
    gem.lineTo(2.5, c);
    gem.closeSubpath();
    QLinearGradient face(0, 0, side, side);
    face.setColorAt(0, color.lighter(lit ? 170 : 120));
    face.setColorAt(1, color.darker(lit ? 110 : 150));
    painter.setPen(QPen(color.darker(220), 1));
    painter.setBrush(face);
    painter.drawPath(gem);
    painter.setPen(QPen(QColor(255, 255, 255, lit ? 220 : 90), 1));
    painter.drawLine(QPointF(c, 4), QPointF(side - 6, c));
}

void DrawBead(QPainter& painter, qreal side, const QColor& color, bool lit)
{
    const qreal c = side / 2;
    QRadialGradient body(QPointF(c - 3, c - 3), side * 0.6);
    body.setColorAt(0, color.lighter(lit ? 190 : 120));
    body.setColorAt(1, color.darker(lit ? 120 : 170));
    painter.setPen(QPen(color.darker(230), 1));
    painter.setBrush(body);
    painter.drawEllipse(QPointF(c, c), c - 2, c - 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, lit ? 210 : 80));
    painter.drawEllipse(QPointF(c - 3, c - 3.5), 2.6, 1.8);
}

void DrawWaterdrop(QPainter& painter, qreal side, const QColor& color, bool lit)
{
    const qreal c = side / 2;
    const QPainterPath drop = Teardrop(QPointF(c, side * 0.64), side * 0.3);
    QRadialGradient body(QPointF(c - 2, side * 0.55), side * 0.55);
    body.setColorAt(0, color.lighter(lit ? 180 : 115));
    body.setColorAt(1, color.darker(lit ? 115 : 160));
    painter.setPen(QPen(color.darker(220), 1));
    painter.setBrush(body);
    painter.drawPath(drop);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, lit ? 220 : 90));
    painter.drawEllipse(QPointF(c - 2.2, side * 0.6), 1.6, 2.4);
}

void DrawClose(QPainter& painter, qreal side, const QColor& color)
{
    const qreal c = side / 2;
    QRadialGradient body(QPointF(c - 3, c - 3), side * 0.7);
    body.setColorAt(0, color.lighter(150));
    body.setColorAt(1, color.darker(130));
    painter.setPen(QPen(color.darker(250), 1.2));
    painter.setBrush(body);
    painter.drawEllipse(QPointF(c, c), c - 1.5, c - 1.5);
    painter.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    const qreal arm = side * 0.2;
    painter.drawLine(QPointF(c - arm, c - arm), QPointF(c + arm, c + arm));
    painter.drawLine(QPointF(c - arm, c + arm), QPointF(c + arm, c - arm));
}

// A shaft 5 units wide from `x` and `shaftTop`, and a head whose wide edge is at `headY` and
// whose point is at `tipY` (above or below it), in units of `u` pixels.
QPainterPath Arrow(qreal u, qreal x, qreal shaftTop, qreal headY, qreal tipY)
{
    QPainterPath arrow;
    arrow.addRect(QRectF(x * u, shaftTop * u, 5 * u, 12 * u));
    arrow.moveTo((x - 3.5) * u, headY * u);
    arrow.lineTo((x + 8.5) * u, headY * u);
    arrow.lineTo((x + 2.5) * u, tipY * u);
    arrow.closeSubpath();
    return arrow.simplified();
}

void DrawAppIcon(QPainter& painter, qreal side)
{
    QLinearGradient ground(0, 0, side, side);
    ground.setColorAt(0, QColor(0x2f, 0x8f, 0xd0));
    ground.setColorAt(1, QColor(0x12, 0x3a, 0x6a));
    painter.setPen(QPen(QColor(0x0a, 0x20, 0x3c), 1));
    painter.setBrush(ground);
    painter.drawRoundedRect(QRectF(1.5, 1.5, side - 3, side - 3), side * 0.2, side * 0.2);
    // Two arrows, one each way: files to the box and back.
    const qreal u = side / 32;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xff, 0xff));
    painter.drawPath(Arrow(u, 8, 6, 17, 25));
    painter.setBrush(QColor(0x9c, 0xf0, 0xb0));
    painter.drawPath(Arrow(u, 19, 14, 15, 7));
}

using IconDraw = std::function<void(QPainter&, qreal)>;

void AddIcon(std::vector<ArtFile>& files, int id, int side, const IconDraw& draw)
{
    files.push_back({QStringLiteral("icons/%1.png").arg(id), DrawIcon(side, 1, draw)});
    files.push_back({QStringLiteral("icons/%1@2x.png").arg(id), DrawIcon(side, 2, draw)});
}

}  // namespace

std::vector<ArtFile> DrawAllArt()
{
    // Each skin, and the same skin lit under the buttons (for a button under the mouse).
    std::vector<ArtFile> files{{QStringLiteral("bitmaps/150.png"), RedSkin(false)},
                               {QStringLiteral("bitmaps/151.png"), BlueSkin(false)},
                               {QStringLiteral("bitmaps/152.png"), GreenSkin(GreenText::Purple, false)},
                               {QStringLiteral("bitmaps/153.png"), GreenSkin(GreenText::Yellow, false)},
                               {QStringLiteral("bitmaps/250.png"), RedSkin(true)},
                               {QStringLiteral("bitmaps/251.png"), BlueSkin(true)},
                               {QStringLiteral("bitmaps/252.png"), GreenSkin(GreenText::Purple, true)},
                               {QStringLiteral("bitmaps/253.png"), GreenSkin(GreenText::Yellow, true)}};
    constexpr int kButtonIcon = 20;
    constexpr int kCloseIcon = 24;
    const QColor ice(0x52, 0xc8, 0xf0);
    const QColor ruby(0xe8, 0x3a, 0x2c);
    const QColor leaf(0x3c, 0xc8, 0x78);
    AddIcon(files, 128, 32, DrawAppIcon);
    AddIcon(files, 137, kButtonIcon, [&](QPainter& p, qreal s) { DrawGem(p, s, ice, true); });
    AddIcon(files, 138, kButtonIcon, [&](QPainter& p, qreal s) { DrawGem(p, s, ice, false); });
    AddIcon(files, 154, kButtonIcon, [&](QPainter& p, qreal s) { DrawBead(p, s, ruby, true); });
    AddIcon(files, 155, kButtonIcon, [&](QPainter& p, qreal s) { DrawBead(p, s, ruby, false); });
    AddIcon(files, 157, kButtonIcon, [&](QPainter& p, qreal s) { DrawWaterdrop(p, s, leaf, true); });
    AddIcon(files, 158, kButtonIcon, [&](QPainter& p, qreal s) { DrawWaterdrop(p, s, leaf, false); });
    AddIcon(files, 159, kCloseIcon, [](QPainter& p, qreal s) { DrawClose(p, s, QColor(0x2f, 0x8f, 0x55)); });
    AddIcon(files, 160, kCloseIcon, [](QPainter& p, qreal s) { DrawClose(p, s, QColor(0xb3, 0x26, 0x1e)); });
    AddIcon(files, 162, kCloseIcon, [](QPainter& p, qreal s) { DrawClose(p, s, QColor(0x2a, 0x6c, 0xc0)); });
    // The application icon for the desktop's menus, at the hicolor theme's usual sizes.
    for (int side : {16, 32, 48, 64, 128, 256})
        files.push_back({QStringLiteral("icons/hicolor/%1x%1/org.vizedo.Vizedo.png").arg(side),
                         DrawIcon(side, 1, DrawAppIcon)});
    return files;
}
