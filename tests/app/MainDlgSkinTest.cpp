// The window's skinned look: the skin steps of its start-up and ApplySkin for each skin.
#include "tests/app/WindowFixture.h"

#include "app/RegistryValue.h"
#include "resources/ResourceIds.h"
#include "skin/PercentProgressBar.h"
#include "skin/ResourcePaths.h"
#include "skin/SkinButton.h"
#include "skin/TransparentStatic.h"

#include <QImage>

#include <array>
#include <vector>

namespace {

using MainWindowSkin = WindowTest;

// One expected skin result: the skin and model set, the bitmap and icon resource ids ApplySkin
// should load, and four colours. a is the bar background and both gradient ends, and b the
// gradient middle. label is the text colour of the three lines and button colour 1. text is the
// bar text over the background and button colour 3.
struct Look {
    int skin;
    int model;
    int bitmap;
    int hoverIcon;
    int normalIcon;
    int closeIcon;
    COLORREF a;
    COLORREF b;
    COLORREF label;
    COLORREF text;
};

// Text colour over the bar background in every row except the last.
constexpr COLORREF kGrey = RGB(0xDC, 0xDC, 0xDC);

// Skin 2 appears twice. With model 0 and model 2 it takes different bitmaps and label and text
// colours but the same icons, so ApplySkin reads m_nModel as well as the skin.
const Look kLooks[] = {
    {0, 2, 151, 137, 138, 162, RGB(0x00, 0x0B, 0x27), RGB(0xBC, 0xF1, 0xFE), RGB(0xF9, 0x03, 0x03), kGrey},
    {1, 2, 150, 154, 155, 160, RGB(0x27, 0x06, 0x01), RGB(0xF9, 0x80, 0x80), RGB(0x55, 0x72, 0xF7), kGrey},
    {2, 0, 153, 157, 158, 159, RGB(0x02, 0x28, 0x07), RGB(0x92, 0xFA, 0xA2), RGB(0xFB, 0xE9, 0x06), kGrey},
    {2, 2, 152, 157, 158, 159, RGB(0x02, 0x28, 0x07), RGB(0x92, 0xFA, 0xA2), RGB(0x65, 0x35, 0x9F),
     RGB(0x51, 0x95, 0xCC)},
};

// Renders the icon at the button's stored size with a pixel ratio of 1.0 and a fixed format. This
// way the comparison is pixel by pixel and does not depend on screen scaling.
QImage IconImage(const QIcon& icon, QSize size)
{
    return icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage ResourceIcon(int id)
{
    // Converts the resource image to the same format as IconImage, since QImage equality also
    // depends on the format.
    return QImage(IconResourcePath(id)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What ApplySkin may change, to compare before and after.
struct LookState {
    QImage bitmap;
    std::vector<COLORREF> gradient;
    COLORREF barColors[3];
    COLORREF labelColors[3];
    std::vector<COLORREF> buttonColors;
    // cacheKey changes when an icon's content is replaced, so comparing keys shows whether
    // ApplySkin swapped an icon without comparing pixels.
    std::vector<qint64> icons;
    QRect downUpLoad;
    QRect fileOpenSave;

    bool operator==(const LookState& o) const
    {
        // barColors and labelColors are plain arrays, which == would not compare by content, so
        // std::equal compares their three elements each.
        return bitmap == o.bitmap && gradient == o.gradient &&
               std::equal(barColors, barColors + 3, o.barColors) &&
               std::equal(labelColors, labelColors + 3, o.labelColors) && buttonColors == o.buttonColors &&
               icons == o.icons && downUpLoad == o.downUpLoad && fileOpenSave == o.fileOpenSave;
    }
};

LookState Snapshot(const CMainDlg& w)
{
    // The initialisers follow the field order: bitmap, gradient, bar colours, label colours, then
    // two empty vectors filled below, then the two geometries.
    LookState state{w.m_hSkinBitmap,
                    w.m_progress->m_gradientColors,
                    {w.m_progress->m_crBackground, w.m_progress->m_crTextOverBar,
                     w.m_progress->m_crTextOverBackground},
                    {w.m_pathLine->m_crText, w.m_statusLine->m_crText, w.m_noticeLine->m_crText},
                    {},
                    {},
                    w.m_downUpLoadButton->geometry(),
                    w.m_fileOpenSaveButton->geometry()};
    for (const CSkinButton* button : {w.m_downUpLoadButton, w.m_settingButton, w.m_fileOpenSaveButton,
                                      w.m_cancelButton, w.m_closeButton}) {
        // Four colours and two icon keys per button, appended in a fixed button order. Five
        // buttons give twenty colours and ten keys.
        state.buttonColors.insert(state.buttonColors.end(), button->m_colors, button->m_colors + 4);
        state.icons.push_back(button->m_hIconHover.cacheKey());
        state.icons.push_back(button->m_hIconNormal.cacheKey());
    }
    return state;
}

TEST_F(MainWindowSkin, StartUpShapesTheWindowAndPreparesItsControls)
{
    Open();
    EXPECT_EQ(window->m_bDragMove, 1);
    EXPECT_EQ(window->m_nDrawMode, SKIN_DRAW_FIT_WINDOW);
    EXPECT_EQ(window->size(), QSize(590, 300)) << "the skin came after the draw mode: no resize";
    // The start skin (Green) with its see-through parts.
    const QImage& skin = window->m_hSkinBitmap;
    ASSERT_EQ(skin.size(), QSize(590, 300));
    // Every pure red pixel of the 590 by 300 skin must lie outside the mask and every other pixel
    // inside it. ASSERT stops at the first mismatch rather than reporting up to 177000 failures.
    const QRegion shape = window->mask();
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 590; ++x)
            ASSERT_EQ(shape.contains(QPoint(x, y)), skin.pixel(x, y) != qRgb(255, 0, 0)) << x << "," << y;
    }
    for (CSkinButton* button : {window->m_downUpLoadButton, window->m_settingButton,
                                window->m_fileOpenSaveButton, window->m_cancelButton, window->m_closeButton})
        EXPECT_TRUE(button->m_bTransparent);
    EXPECT_EQ(window->m_downUpLoadButton->accessibleName(), "DownLoad");
    EXPECT_EQ(window->m_fileOpenSaveButton->accessibleName(), "File Open");
    EXPECT_EQ(window->m_settingButton->accessibleName(), "Setting");
    EXPECT_EQ(window->m_cancelButton->accessibleName(), "Cancel");
    EXPECT_EQ(window->m_progress->text(), "0%");
    EXPECT_EQ(window->m_progress->accessibleName(), "0%");
    // The accessible name follows SetProgress, so 42 reads as "42%".
    window->SetProgress(42);
    EXPECT_EQ(window->m_progress->accessibleName(), "42%");
}

TEST_F(MainWindowSkin, EachSkinSetsItsBitmapIconsAndColours)
{
    Open();
    // All rows are applied in order on one window, so each row also shows that the previous skin
    // leaves nothing behind in the checked fields.
    for (const Look& look : kLooks) {
        SCOPED_TRACE(testing::Message() << "skin " << look.skin << " model " << look.model);
        window->m_nModel = look.model;
        window->ApplySkin(look.skin);
        EXPECT_EQ(window->m_hSkinBitmap, QImage(BitmapResourcePath(look.bitmap)));
        EXPECT_EQ(window->size(), QSize(590, 300));
        const CPercentProgressBar& bar = *window->m_progress;
        EXPECT_EQ(bar.m_crBackground, look.a);
        EXPECT_EQ(bar.m_gradientColors, (std::vector<COLORREF>{look.a, look.b, look.a}));
        // Text over the bar is the same dark grey for every skin.
        EXPECT_EQ(bar.m_crTextOverBar, RGB(0x14, 0x14, 0x14));
        EXPECT_EQ(bar.m_crTextOverBackground, look.text);
        for (const CTransparentStatic* label : {window->m_pathLine, window->m_statusLine, window->m_noticeLine})
            EXPECT_EQ(label->m_crText, look.label);
        for (const CSkinButton* button : {window->m_downUpLoadButton, window->m_settingButton,
                                          window->m_fileOpenSaveButton, window->m_cancelButton}) {
            // Only indexes 1 and 3 of each button's four colours are checked. The close button is
            // left out here and checked only for its icon.
            EXPECT_EQ(button->m_colors[1], look.label);
            EXPECT_EQ(button->m_colors[3], look.text);
            EXPECT_EQ(IconImage(button->m_hIconHover, button->m_sizeIconHover), ResourceIcon(look.hoverIcon));
            EXPECT_EQ(IconImage(button->m_hIconNormal, button->m_sizeIconNormal), ResourceIcon(look.normalIcon));
        }
        // The close button shows one icon for both hover and normal.
        const CSkinButton& close = *window->m_closeButton;
        EXPECT_EQ(IconImage(close.m_hIconHover, close.m_sizeIconHover), ResourceIcon(look.closeIcon));
        EXPECT_EQ(IconImage(close.m_hIconNormal, close.m_sizeIconNormal), ResourceIcon(look.closeIcon));
        // The window shows the skin where no control covers it.
        window->repaint();
        QImage shown(window->size(), QImage::Format_RGB32);
        window->render(&shown);
        EXPECT_EQ(shown.pixel(200, 40), window->m_hSkinBitmap.pixel(200, 40));
    }
}

TEST_F(MainWindowSkin, ModelChangeAloneKeepsTheColoursUntilTheSkinIsAppliedAgain)
{
    Open();
    ASSERT_EQ(window->m_nModel, 2);
    // Model 2 with skin 2 gives the last row's label colour. Setting m_nModel alone leaves it, and
    // only ApplySkin(2) with model 1 changes it, to the colour the table gives for model 0.
    EXPECT_EQ(window->m_statusLine->m_crText, RGB(0x65, 0x35, 0x9F));
    window->m_nModel = 1;
    EXPECT_EQ(window->m_statusLine->m_crText, RGB(0x65, 0x35, 0x9F));
    window->ApplySkin(2);
    EXPECT_EQ(window->m_statusLine->m_crText, RGB(0xFB, 0xE9, 0x06));
}

TEST_F(MainWindowSkin, SkinOutsideTheThreeChangesNothing)
{
    Open();
    // Skin 1 differs from the start skin 2, so an unwanted reset to the start skin would show in
    // the snapshot.
    window->ApplySkin(1);
    const LookState before = Snapshot(*window);
    // 7 and -1 lie well outside, while 3 is just past the last skin, 2.
    for (int skin : {7, -1, 3}) {
        window->ApplySkin(skin);
        EXPECT_TRUE(Snapshot(*window) == before) << skin;
    }
}

TEST_F(MainWindowSkin, StoredSkinSevenKeepsThePlainLook)
{
    WriteRegistryValue(REGISTRY_KEY, "Program_Comm_SKIN", 7);
    Open();
    // The unknown stored skin is kept, and no bitmap, mask or close icon is set. The status text
    // stays white and the download button stays at its layout position.
    EXPECT_EQ(window->m_nSkin, 7);
    EXPECT_TRUE(window->m_hSkinBitmap.isNull());
    EXPECT_TRUE(window->mask().isEmpty()) << "nothing is see-through without a skin";
    EXPECT_TRUE(window->m_closeButton->m_hIconHover.isNull());
    EXPECT_EQ(window->m_statusLine->m_crText, RGB(255, 255, 255));
    EXPECT_EQ(window->m_downUpLoadButton->geometry(), QRect(436, 64, 140, 48));
}

TEST_F(MainWindowSkin, SkinVariantOrdersDownLoadAndFileButtons)
{
    Open();
    struct Case {
        int variant;
        int downUpLoadY;
        int fileOpenSaveY;
    };
    // Variant 1 puts the download button below the file button, and variants 0 and 2 put it above.
    // Variant 1 is repeated after 0 so the swap is seen in both directions.
    for (const Case& c : {Case{1, 114, 64}, Case{0, 64, 114}, Case{1, 114, 64}, Case{2, 64, 114}}) {
        window->m_nSkinVersion = c.variant;
        window->ApplySkin(0);
        EXPECT_EQ(window->m_downUpLoadButton->geometry(), QRect(436, c.downUpLoadY, 140, 48)) << c.variant;
        EXPECT_EQ(window->m_fileOpenSaveButton->geometry(), QRect(436, c.fileOpenSaveY, 140, 48)) << c.variant;
    }
    // After variant 1 leaves the download button at y 114, variant 5 with another skin must leave
    // it there.
    window->m_nSkinVersion = 1;
    window->ApplySkin(0);
    window->m_nSkinVersion = 5;
    window->ApplySkin(2);
    EXPECT_EQ(window->m_downUpLoadButton->geometry(), QRect(436, 114, 140, 48)) << "an unknown variant moves nothing";
}

}  // namespace
