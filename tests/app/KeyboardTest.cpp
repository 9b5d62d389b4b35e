// The window by keyboard alone: Tab and Shift+Tab go the way the eye does, each step shows a
// focus ring that stands out from the art (3:1 at least) and follows the plate's corners,
// Space and Enter run the focused button, Cancel takes the focus while a transfer runs, and
// the context menu opens from the keyboard.
#include "tests/app/Contrast.h"
#include "tests/app/WindowFixture.h"

#include "serial/CommSession.h"
#include "skin/SkinButton.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

using Keyboard = WindowTest;

constexpr double kLeastRingContrast = 3.0;

// The window shown and active, the focus on its close button without a ring, as after a start.
void Activate(CMainDlg* window)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->m_closeButton->setFocus(Qt::MouseFocusReason);
}

struct OrderCase {
    const char* name;
    int skinVersion;
    std::vector<CSkinButton* CMainDlg::*> order;   // from the close button on
};

void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << c.name;
}

// Gradation+DirAzer shows File Open/Save above DownLoad/UpLoad; the others below.
const OrderCase kOrders[] = {
    {"DownLoadAbove", 0,
     {&CMainDlg::m_settingButton, &CMainDlg::m_downUpLoadButton, &CMainDlg::m_fileOpenSaveButton,
      &CMainDlg::m_closeButton}},
    {"FileOpenAbove", 1,
     {&CMainDlg::m_settingButton, &CMainDlg::m_fileOpenSaveButton, &CMainDlg::m_downUpLoadButton,
      &CMainDlg::m_closeButton}},
};

class KeyboardOrder : public WindowTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(KeyboardOrder, TabAndShiftTabFollowTheColumnAndEachStepChangesThePicture)
{
    const OrderCase& c = GetParam();
    Open();
    window->m_nSkinVersion = c.skinVersion;
    window->ApplySkin(window->m_nSkin);
    Activate(window.get());
    QImage before = window->grab().toImage();
    for (auto member : c.order) {
        CSkinButton* expected = (*window).*member;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
        EXPECT_TRUE(expected->FocusRingShown());
        const QImage after = window->grab().toImage();
        EXPECT_NE(after, before) << "Tab to " << expected->objectName().toStdString() << " left the picture as it was";
        before = after;
    }
    for (auto it = c.order.rbegin() + 1; it != c.order.rend(); ++it) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), (*window).*(*it));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->m_closeButton);
}

INSTANTIATE_TEST_SUITE_P(SkinVariants, KeyboardOrder, testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Keyboard, AClickTakesTheRingAwayAndTheNextTabBringsItBack)
{
    Open();
    Activate(window.get());
    QTest::keyClick(window->m_closeButton, Qt::Key_Tab);
    ASSERT_TRUE(window->m_settingButton->FocusRingShown());
    Click(window->m_fileOpenSaveButton);   // the scripted file dialog is cancelled
    EXPECT_EQ(QApplication::focusWidget(), window->m_fileOpenSaveButton);
    EXPECT_FALSE(window->m_fileOpenSaveButton->FocusRingShown());
    EXPECT_FALSE(window->m_settingButton->FocusRingShown());
    QTest::keyClick(window->m_fileOpenSaveButton, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(window->m_downUpLoadButton->FocusRingShown());
}

TEST_F(Keyboard, SpaceAndEnterRunTheFocusedButton)
{
    Open();
    Activate(window.get());
    QTest::keyClick(window->m_closeButton, Qt::Key_Tab);
    QTest::keyClick(window->m_settingButton, Qt::Key_Tab);
    QTest::keyClick(window->m_downUpLoadButton, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window->m_fileOpenSaveButton);
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(window->m_fileOpenSaveButton, key);
    EXPECT_EQ(modal.openFilters.size(), 3u);
    // Escape never ends the window; only the close button does.
    QTest::keyClick(window->m_fileOpenSaveButton, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
}

// Every pixel the ring changes, against the same pixel without it: the straight runs of both
// its rings reach 3:1 on each side, and the pixels that do make at least a one-pixel line
// around the whole button.
void ExpectVisibleRing(CSkinButton* button, const char* look)
{
    SCOPED_TRACE(testing::Message() << look << " " << button->objectName().toStdString());
    button->clearFocus();
    const QImage plain = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->FocusRingShown());
    const QImage ringed = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int w = plain.width();
    const int h = plain.height();
    int strong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            strong += Contrast(plain.pixel(x, y), ringed.pixel(x, y)) >= kLeastRingContrast;
    }
    EXPECT_GE(strong, 2 * (w + h) - 16);
    double worst = 21;
    for (int inset : {2, 3}) {
        const QPoint sides[] = {{w / 2, inset}, {w / 2, h - 1 - inset}, {inset, h / 2}, {w - 1 - inset, h / 2}};
        for (QPoint at : sides) {
            const double ratio = Contrast(plain.pixel(at), ringed.pixel(at));
            worst = std::min(worst, ratio);
            EXPECT_GE(ratio, kLeastRingContrast) << "at " << at.x() << "," << at.y();
        }
    }
    std::printf("ring %-13s %-20s %5.2f:1\n", look, qPrintable(button->objectName()), worst);
}

TEST_F(Keyboard, TheRingStandsOutFromTheArtInEverySkin)
{
    struct Look {
        const char* name;
        int skin;
        int model;
    };
    const Look looks[] = {{"Blue", 0, 2}, {"Red", 1, 2}, {"Green", 2, 2}, {"Green/ST5105", 2, 0}};
    Open();
    Activate(window.get());
    window->m_cancelButton->show();
    for (const Look& look : looks) {
        window->m_nModel = look.model;
        window->ApplySkin(look.skin);
        for (CSkinButton* button : {window->m_closeButton, window->m_settingButton, window->m_downUpLoadButton,
                                    window->m_fileOpenSaveButton, window->m_cancelButton})
            ExpectVisibleRing(button, look.name);
    }
}

TEST_F(Keyboard, CancelTakesTheFocusWhileATransferRunsAndGivesItBack)
{
    modal.fileAnswer = Q(MakeFile("image.wcs", Bytes(3000, 0x5A)));
    Open();
    Activate(window.get());
    QTest::keyClick(window->m_closeButton, Qt::Key_Tab);
    QTest::keyClick(window->m_settingButton, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window->m_downUpLoadButton);
    QTest::keyClick(window->m_downUpLoadButton, Qt::Key_Space);
    ASSERT_EQ(window->m_nTransferState, 1);
    EXPECT_EQ(QApplication::focusWidget(), window->m_cancelButton);
    EXPECT_TRUE(window->m_cancelButton->FocusRingShown());
    // Tab stays on Cancel: nothing else takes the focus while the transfer runs.
    QTest::keyClick(window->m_cancelButton, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->m_cancelButton);
    QTest::keyClick(window->m_cancelButton, Qt::Key_Space);
    ASSERT_TRUE(RunUntil([&] { return window->m_nTransferState != 1 && window->m_cancelButton->isHidden(); }));
    EXPECT_EQ(QApplication::focusWidget(), window->m_downUpLoadButton);
    EXPECT_TRUE(window->m_downUpLoadButton->FocusRingShown());
}

TEST_F(Keyboard, AfterAClickCancelTakesTheFocusWithoutARing)
{
    modal.fileAnswer = Q(MakeFile("image.wcs", Bytes(3000, 0x5A)));
    Open();
    Activate(window.get());
    Click(window->m_downUpLoadButton);
    ASSERT_EQ(window->m_nTransferState, 1);
    EXPECT_EQ(QApplication::focusWidget(), window->m_cancelButton);
    EXPECT_FALSE(window->m_cancelButton->FocusRingShown());
    Click(window->m_cancelButton);
    ASSERT_TRUE(RunUntil([&] { return window->m_nTransferState != 1 && window->m_cancelButton->isHidden(); }));
    EXPECT_EQ(QApplication::focusWidget(), window->m_downUpLoadButton);
}

// The About entry of the window's menu, from the keys that open a context menu: the menu
// opens at the focused control and its entry runs with the keyboard. The platform turns the
// menu key into a context menu event at the mouse pointer, sent to the focused control.
TEST_F(Keyboard, TheMenuKeyAndShiftF10OpenTheMenuWithAboutAtTheFocus)
{
    const std::function<void(CMainDlg*)> openers[] = {
        [](CMainDlg* w) {
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(-100, -100), w->mapToGlobal(QPoint(5, 290)));
            QApplication::sendEvent(w->m_settingButton, &menuKey);
        },
        [](CMainDlg* w) { QTest::keyClick(w->windowHandle(), Qt::Key_F10, Qt::ShiftModifier); },
    };
    Open();
    Activate(window.get());
    QTest::keyClick(window->m_closeButton, Qt::Key_Tab);
    int runs = 0;
    for (const auto& open : openers) {
        SCOPED_TRACE(runs == 0 ? "menu key" : "Shift+F10");
        QString entry;
        QPoint where;
        // Keys reach the window through its event queue: answer the menu once it is open.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            answer.stop();
            entry = menu->actions().last()->text();
            where = menu->pos();
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        answer.start(5);
        open(window.get());
        ASSERT_TRUE(RunUntil([&] { return modal.aboutRuns == runs + 1; }));
        ++runs;
        EXPECT_EQ(entry, "&About Vizedo...");
        EXPECT_TRUE(window->m_settingButton->rect().contains(window->m_settingButton->mapFromGlobal(where)));
    }
}

}  // namespace
