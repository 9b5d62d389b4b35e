// The window and every dialog on a small screen at a large scale: 1280 x 800 pixels at scale
// factor 2 leaves 640 x 400 for windows. Each must open within the screen's available area,
// with OK and Cancel on it. The test's environment sets up that screen (see CMakeLists.txt).
#include "tests/app/WindowFixture.h"

#include "app/QtModalUi.h"
#include "dialogs/PortSettingDlg.h"
#include "skin/SkinButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// The buttons that end a dialog: a button box's, or the layout's OK and Cancel.
std::vector<QAbstractButton*> EndButtons(QWidget* dialog)
{
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        const bool inBox = qobject_cast<QDialogButtonBox*>(button->parentWidget()) != nullptr;
        const QString name = button->objectName();
        if (button->isVisible() && (inBox || name == "IDOK" || name == "IDCANCEL"))
            buttons.push_back(button);
    }
    return buttons;
}

class SmallScreen : public WindowTest {
protected:
    void SetUp() override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_EQ(screen->availableGeometry(), QRect(0, 0, 640, 400))
            << "the test runs on a 1280 x 800 screen at scale 2";
        Open();
    }

    // Runs `open`, which shows a modal dialog; once it is up, checks that it and the buttons
    // that end it lie within the available area, then closes it.
    void ExpectWithinScreen(const char* what, const std::function<void()>& open)
    {
        SCOPED_TRACE(what);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = nullptr;
            EXPECT_TRUE(QTest::qWaitFor([&] {
                dialog = QApplication::activeModalWidget();
                return dialog != nullptr;
            }, 5000));
            if (dialog == nullptr)
                return;
            seen = true;
            const QRect area = dialog->screen()->availableGeometry();
            EXPECT_TRUE(area.contains(dialog->frameGeometry()))
                << "frame at " << Text(dialog->frameGeometry());
            const std::vector<QAbstractButton*> buttons = EndButtons(dialog);
            EXPECT_FALSE(buttons.empty());
            for (QAbstractButton* button : buttons) {
                const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                EXPECT_TRUE(area.contains(onScreen))
                    << button->text().toStdString() << " at " << Text(onScreen);
            }
            qobject_cast<QDialog*>(dialog)->done(QDialog::Rejected);
        });
        open();
        EXPECT_TRUE(seen);
    }

    static std::string Text(const QRect& r)
    {
        return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }

    CQtModalUi real;
};

TEST_F(SmallScreen, MainWindowOpensWithinTheScreen)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
}

TEST_F(SmallScreen, PortSettingKeepsOkAndCancelOnScreenForUserAndAdministrator)
{
    for (int account : {0, 2}) {
        window->m_nAccount = account;
        ExpectWithinScreen(account == 0 ? "user" : "administrator",
                           [&] { Click(window->m_settingButton); });
    }
}

TEST_F(SmallScreen, EveryOtherDialogOpensWithinTheScreen)
{
    const QString deep = "/home/technician/" + QString("folder/").repeated(40) + "image.wcs";
    QWidget* owner = window.get();
    ExpectWithinScreen("message box", [&] { real.MessageBox(owner, "Not Find - DownLoad File!!\n" + deep, "Error"); });
    ExpectWithinScreen("replace question", [&] { real.ConfirmReplace(owner, "/d/dump.bin"); });
    ExpectWithinScreen("About box", [&] { real.RunAboutBox(owner); });
    ExpectWithinScreen("Password", [&] { real.RunPasswordDialog(owner); });
    ExpectWithinScreen("Success", [&] { real.RunSuccessDialog(owner, Q(MakeFile("image.bin", Bytes(2048, 1)))); });
    ExpectWithinScreen("File Open", [&] { real.GetOpenFileName(owner, "DownLoad File(*.WCS)", Q(home.dir())); });
    ExpectWithinScreen("File Save", [&] { real.GetSaveFileName(owner, "DownLoad File(*.BIN)", Q(home.dir())); });
    QString folder;
    ExpectWithinScreen("folder chooser", [&] { real.BrowseForFolder(owner, Q(home.dir()), &folder); });
}

}  // namespace
