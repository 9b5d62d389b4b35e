// Every text the window draws is readable on the art behind it, in every skin: WCAG 2.x
// contrast of at least 4.5:1 between the text's colour and each pixel of the art in the
// text's box (the worst pixel counts: a label's text can stand anywhere in its box, and a
// caption's letters anywhere in theirs). Button captions fit their buttons with a margin.
#include "tests/app/Contrast.h"
#include "tests/app/WindowFixture.h"

#include "skin/SkinButton.h"
#include "skin/TransparentStatic.h"
#include "skin/ColorRef.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using SkinContrast = WindowTest;

constexpr double kLeastContrast = 4.5;
// Least space between a caption's letters and the icon or the button's edge.
constexpr int kCaptionMargin = 5;

// The lowest contrast between `text` and a pixel of `art` in `box`.
double WorstContrast(const QImage& art, QRect box, COLORREF text)
{
    double worst = 21;
    box &= art.rect();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            worst = std::min(worst, Contrast(art.pixel(x, y), ToQColor(text).rgb()));
    }
    return worst;
}

struct Look {
    const char* name;
    int skin;
    int model;
};

// The model CX24302 is the one every start has; the Green skin's text colours differ with
// the others.
const Look kLooks[] = {{"Blue", 0, 2}, {"Red", 1, 2}, {"Green", 2, 2}, {"Green/ST5105", 2, 0}};

struct Caption {
    CSkinButton* CMainDlg::*button;
    const char* text;
};

const Caption kCaptions[] = {{&CMainDlg::m_downUpLoadButton, "DownLoad"}, {&CMainDlg::m_downUpLoadButton, "UpLoad"},
                             {&CMainDlg::m_fileOpenSaveButton, "File Open"},
                             {&CMainDlg::m_fileOpenSaveButton, "File Save"},
                             {&CMainDlg::m_settingButton, "Setting"}, {&CMainDlg::m_cancelButton, "Cancel"}};

void Report(const char* look, const QString& text, const char* state, double ratio)
{
    std::printf("contrast %-12s %-15s %-6s %5.2f:1\n", look, qPrintable(text), state, ratio);
}

TEST_F(SkinContrast, EveryTextReachesFourAndAHalfToOneOnTheArtBehindIt)
{
    Open();
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        window->m_nModel = look.model;
        window->ApplySkin(look.skin);
        const QImage art = window->m_hSkinBitmap.convertToFormat(QImage::Format_RGB32);
        for (CTransparentStatic* label : {window->m_pathLine, window->m_noticeLine, window->m_statusLine}) {
            const QRect box = label->contentsRect().translated(label->pos());
            const double ratio = WorstContrast(art, box, label->m_crText);
            Report(look.name, label->objectName(), "", ratio);
            EXPECT_GE(ratio, kLeastContrast) << label->objectName().toStdString() << " over " << box.x() << ","
                                             << box.y() << " " << box.width() << "x" << box.height();
        }
        for (const Caption& caption : kCaptions) {
            CSkinButton* button = (*window).*caption.button;
            button->SetText(caption.text);
            // The caption where it stands and where a press moves it.
            const QRect place = button->CaptionRect().translated(button->pos());
            const QRect box = place.united(place.translated(1, 1));
            const QImage hoverArt =
                button->m_hoverArt.isNull() ? art : button->m_hoverArt.convertToFormat(QImage::Format_RGB32);
            const double normal = WorstContrast(art, box, button->m_colors[3]);
            const double hovered = WorstContrast(hoverArt, box, button->m_colors[1]);
            Report(look.name, caption.text, "normal", normal);
            Report(look.name, caption.text, "hover", hovered);
            EXPECT_GE(normal, kLeastContrast) << caption.text;
            EXPECT_GE(hovered, kLeastContrast) << caption.text << " hovered or pressed";
        }
    }
}

// The letters' pixels: where the button drawn with its caption differs from it drawn with a
// blank one (which keeps the icon where a caption puts it).
QRect InkOf(CSkinButton* button, const QString& caption)
{
    const auto shot = [&](const QString& text) {
        button->SetText(text);
        QImage image(button->size(), QImage::Format_RGB32);
        button->render(&image);
        return image;
    };
    const QImage without = shot(QStringLiteral(" "));
    const QImage with = shot(caption);
    QRect ink;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

TEST_F(SkinContrast, CaptionsFitTheirButtonsWithAMargin)
{
    Open();
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        window->ApplySkin(look.skin);
        for (const Caption& caption : kCaptions) {
            CSkinButton* button = (*window).*caption.button;
            const QRect ink = InkOf(button, caption.text);
            // Right of the icon, which stands 3 pixels from the left edge, 3 pixels before the caption's area.
            const int captionLeft = 3 + button->m_sizeIconNormal.width();
            EXPECT_GE(ink.left() - captionLeft, kCaptionMargin) << caption.text;
            EXPECT_GE(button->width() - 1 - ink.right(), kCaptionMargin) << caption.text;
            EXPECT_GE(ink.top(), kCaptionMargin) << caption.text;
            EXPECT_GE(button->height() - 1 - ink.bottom(), kCaptionMargin) << caption.text;
        }
    }
}

}  // namespace
