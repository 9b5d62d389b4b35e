// The main window's look: which bitmap, icons and colours each skin gives its controls, and
// the order of two buttons by the skin variant. The controls draw; this only configures them.
#include "app/MainDlg.h"

#include "skin/PercentProgressBar.h"
#include "skin/ResourcePaths.h"
#include "skin/SkinButton.h"
#include "skin/TransparentStatic.h"

#include <algorithm>
#include <vector>

namespace {

struct SkinLook {
    int bitmap;
    int litBitmap;        // the same art lit under the buttons, for a button under the mouse
    int hoverIcon;
    int normalIcon;
    int closeIcon;
    COLORREF barA;        // the gradient's ends and the bar's background
    COLORREF barB;        // the gradient's middle
    COLORREF labelText;   // the text lines and the buttons' hover text
    COLORREF normalText;  // the buttons' text and the bar's text over its background
};

constexpr SkinLook kSkins[] = {
    // 0 Blue
    {151, 251, 137, 138, 162, RGB(0x00, 0x0B, 0x27), RGB(0xBC, 0xF1, 0xFE), RGB(0xF9, 0x03, 0x03),
     RGB(0xDC, 0xDC, 0xDC)},
    // 1 Red
    {150, 250, 154, 155, 160, RGB(0x27, 0x06, 0x01), RGB(0xF9, 0x80, 0x80), RGB(0x55, 0x72, 0xF7),
     RGB(0xDC, 0xDC, 0xDC)},
    // 2 Green
    {153, 253, 157, 158, 159, RGB(0x02, 0x28, 0x07), RGB(0x92, 0xFA, 0xA2), RGB(0xFB, 0xE9, 0x06),
     RGB(0xDC, 0xDC, 0xDC)},
};
// The Green skin's text colours with the CX24302 model, and its art for them: light panels
// where the other models' yellow text needs dark ones.
constexpr COLORREF kGreenCx24302Label = RGB(0x65, 0x35, 0x9F);
constexpr COLORREF kGreenCx24302Text = RGB(0x51, 0x95, 0xCC);
constexpr int kGreenCx24302Bitmap = 152;
constexpr int kGreenCx24302LitBitmap = 252;
constexpr COLORREF kBarText = RGB(0x14, 0x14, 0x14);
constexpr int kGreen = 2;
constexpr int kCx24302 = 2;

// The corner radius of the plates the art draws under the buttons.
constexpr int kPlateRadius = 8;
constexpr int kButtonColumnX = 436;
constexpr int kUpperRowY = 64;
constexpr int kLowerRowY = 114;

}  // namespace

void CMainDlg::ApplySkin(int skin)
{
    if (skin < 0 || skin > 2)
        return;
    SkinLook look = kSkins[skin];
    if (skin == kGreen && m_nModel == kCx24302) {
        look.labelText = kGreenCx24302Label;
        look.normalText = kGreenCx24302Text;
        look.bitmap = kGreenCx24302Bitmap;
        look.litBitmap = kGreenCx24302LitBitmap;
    }
    CSkinButton* const commands[] = {m_downUpLoadButton, m_settingButton, m_fileOpenSaveButton,
                                     m_cancelButton};

    m_progress->SetBkColor(look.barA);
    m_progress->m_crTextOverBar = kBarText;
    m_progress->m_crTextOverBackground = look.normalText;
    m_progress->SetGradientColors({look.barA, look.barB, look.barA});
    m_progress->update();

    for (CSkinButton* button : commands)
        button->SetIcons(look.hoverIcon, look.normalIcon);
    m_closeButton->SetIcons(look.closeIcon, look.closeIcon);
    // The close button has no caption; its focus ring takes the others' caption colours.
    m_closeButton->SetColor(1, look.labelText, 1);
    m_closeButton->SetColor(3, look.normalText, 1);

    LoadSkinBitmap(look.bitmap);

    for (CTransparentStatic* label : {m_pathLine, m_statusLine, m_noticeLine})
        label->m_crText = look.labelText;

    for (CSkinButton* button : commands) {
        button->SetColor(1, look.labelText, 1);
        button->SetColor(3, look.normalText, 1);
    }
    for (CSkinButton* button : commands)
        button->SetTransparent(1);
    m_closeButton->SetTransparent(1);
    const QImage lit(BitmapResourcePath(look.litBitmap));
    for (CSkinButton* button : {m_downUpLoadButton, m_settingButton, m_fileOpenSaveButton, m_cancelButton,
                                m_closeButton}) {
        button->SetHoverArt(lit);
        button->SetFrameRadius(kPlateRadius);
    }

    ApplyButtonOrder();
    ApplyTabOrder();
}

// Gradation+DirAzer puts DownLoad/UpLoad below File Open/Save; the other variants above.
void CMainDlg::ApplyButtonOrder()
{
    int downUpLoadY = 0;
    int fileOpenSaveY = 0;
    switch (m_nSkinVersion) {
    case 0:
    case 2:
        downUpLoadY = kUpperRowY;
        fileOpenSaveY = kLowerRowY;
        break;
    case 1:
        downUpLoadY = kLowerRowY;
        fileOpenSaveY = kUpperRowY;
        break;
    default:
        return;
    }
    m_fileOpenSaveButton->move(kButtonColumnX, fileOpenSaveY);
    m_downUpLoadButton->move(kButtonColumnX, downUpLoadY);
}

// Tab and Shift+Tab go the way the eye does: the close button, then the column of buttons from
// top to bottom (Cancel, at its foot, is the only one shown while a transfer runs).
void CMainDlg::ApplyTabOrder()
{
    std::vector<QWidget*> column{m_settingButton, m_downUpLoadButton, m_fileOpenSaveButton, m_cancelButton};
    std::stable_sort(column.begin(), column.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    QWidget* previous = m_closeButton;
    for (QWidget* next : column) {
        setTabOrder(previous, next);
        previous = next;
    }
}
