#include "dialogs/FolderDialog.h"
#include "tests/support/TestHome.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(FolderDialog, ValidateTakesOnlyExistingFoldersOfTheFileSystem)
{
    TestHome home;
    home.WriteFile("plain.txt", "x");
    ASSERT_EQ(mkdir(home.Path("up").c_str(), 0700), 0);
    QString folder = "unchanged";
    EXPECT_EQ(CFolderDialog::Validate(QString::fromStdString(home.Path("up/")), &folder), 1);
    EXPECT_EQ(folder, QString::fromStdString(home.Path("up")));
    folder = "unchanged";
    for (const std::string& bad : {home.Path("plain.txt"), home.Path("missing"), std::string("up"),
                                   std::string()}) {
        EXPECT_EQ(CFolderDialog::Validate(QString::fromStdString(bad), &folder), -1) << bad;
        EXPECT_EQ(folder, "unchanged");
    }
}

// The real dialog, driven the deterministic way: once it is up, point it at the folder and
// accept, or reject it.
int RunWith(CFolderDialog& dialog, const QString& folder, bool accept)
{
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000));
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (files == nullptr)
            return;
        if (!accept) {
            files->reject();
            return;
        }
        files->setDirectory(folder);
        files->selectFile(folder);
        static_cast<QDialog*>(files)->accept();
    });
    return dialog.DoModal();
}

TEST(FolderDialog, RealDialogPicksAFolderOrCancels)
{
    TestHome home;
    ASSERT_EQ(mkdir(home.Path("up").c_str(), 0700), 0);
    const QString up = QString::fromStdString(home.Path("up"));
    CFolderDialog picked(QString(), QString::fromStdString(home.dir()), nullptr,
                         BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE);
    EXPECT_EQ(RunWith(picked, up, true), 1);
    EXPECT_EQ(picked.ChosenFolder(), up);
    EXPECT_EQ(RunWith(picked, up, false), 2);
    EXPECT_EQ(picked.ChosenFolder(), up) << "a cancel keeps the earlier choice";
}

}  // namespace
