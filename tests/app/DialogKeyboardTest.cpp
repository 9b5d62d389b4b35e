// The dialogs by keyboard alone (About, Password, Port Setting, Success, the folder chooser):
// each Tab shows where the focus went, with a change of 3:1 or more against the dialog's own
// look over at least a one-pixel line around the control.
#include "tests/app/Contrast.h"
#include "tests/app/ScriptedModalUi.h"
#include "tests/support/TestHome.h"
#include "tests/support/PtyPair.h"

#include "dialogs/AboutDlg.h"
#include "dialogs/PasswordDlg.h"
#include "dialogs/PortSettingDlg.h"
#include "dialogs/SuccessDlg.h"
#include "platform/Clock.h"
#include "serial/CommSession.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr double kLeastFocusContrast = 3.0;

// The pixels of `box` that change by at least 3:1 between two pictures.
int StrongChanges(const QImage& before, const QImage& after, QRect box)
{
    int strong = 0;
    box &= before.rect();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            strong += Contrast(before.pixel(x, y), after.pixel(x, y)) >= kLeastFocusContrast;
    }
    return strong;
}

QImage Picture(QWidget* dialog)
{
    return dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Tabs once round the dialog's focus chain; each control that takes the focus must show it:
// against the dialog with no focus there, a line of 3:1 change all round it, less the
// rounded corners. Returns the controls in the order Tab reached them.
std::vector<QString> TabRound(QDialog* dialog, const char* name)
{
    dialog->show();
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    std::vector<QString> order;
    std::set<QWidget*> seen;
    for (int step = 0; step < 60; ++step) {
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr || !seen.insert(focused).second)
            break;
        order.push_back(focused->objectName());
        const QImage ringed = Picture(dialog);
        focused->clearFocus();
        const QImage plain = Picture(dialog);
        focused->setFocus(Qt::TabFocusReason);
        const QRect box(focused->mapTo(dialog, QPoint(0, 0)), focused->size());
        const int strong = StrongChanges(plain, ringed, box);
        const int line = 2 * (box.width() + box.height()) - 32;
        std::printf("focus %-14s %-20s %-12s %5d of %5d\n", name, qPrintable(focused->objectName()),
                    focused->metaObject()->className(), strong, line);
        EXPECT_GE(strong, line) << name << ": " << focused->objectName().toStdString() << " ("
                                << focused->metaObject()->className() << ")";
    }
    return order;
}

TEST(DialogKeyboard, EveryTabStepShowsTheFocus)
{
    TestHome home;
    PtyPair pty;
    home.MapCom(1, pty.slavePath());
    CCommSession session{nullptr};
    session.LoadSettings("Serial.ini");
    session.Connect();
    ScriptedModalUi modal;
    {
        CAboutDlg about(nullptr);
        EXPECT_EQ(TabRound(&about, "About"), std::vector<QString>{"IDOK"});
    }
    {
        CPasswordDlg password(nullptr);
        EXPECT_EQ(TabRound(&password, "Password"), (std::vector<QString>{"IDOK", "IDC_PASSWORD"}));
    }
    {
        // Tab reads the left half, then the right, then the buttons (the port's line lists
        // are closed to change and take no focus).
        CPortSettingDlg setting(nullptr, modal, session, 1, 2, 2, 2, 2, 2);
        std::vector<QString> order = TabRound(&setting, "Port Setting");
        const auto port = std::find(order.begin(), order.end(), "IDC_PORT");
        ASSERT_NE(port, order.end());
        std::rotate(order.begin(), port, order.end());
        EXPECT_EQ(order, (std::vector<QString>{"IDC_PORT", "IDC_PROTOCOL", "IDC_MODE", "IDC_SKIN", "IDC_MODEL",
                                               "IDC_ACCOUNT", "IDC_DEFAULT", "IDOK", "IDCANCEL"}));
    }
    {
        // A missing file: the count ends at its first tick, and OK then takes the focus by Tab.
        platform::SetClockSpeed(100);
        CSuccessDlg success(nullptr, QString::fromStdString(home.Path("gone.bin")));
        auto* ok = success.findChild<QPushButton*>("IDOK");
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, 5000));
        platform::SetClockSpeed(1);
        EXPECT_EQ(TabRound(&success, "Success"), std::vector<QString>{"IDOK"});
    }
    {
        QFileDialog chooser(nullptr, "Folder", QString::fromStdString(home.Path(".")));
        chooser.setFileMode(QFileDialog::Directory);
        chooser.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        TabRound(&chooser, "Folder");
    }
}

}  // namespace
