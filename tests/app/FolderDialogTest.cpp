/*
 * Tests the folder chooser in two ways: CFolderDialog::Validate on paths in a test home, and
 * CQtModalUi::BrowseForFolder with the real file dialog, which a zero-delay timer answers once it
 * is modal. Validate returns 1 and writes the folder without its trailing slash for an existing
 * directory. For anything else it returns -1 and leaves the output untouched. BrowseForFolder
 * returns 1 with the chosen folder, or 2 after a cancel.
 */
#include "app/QtModalUi.h"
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
    // A plain file, a missing path, a relative name and the empty string are each refused.
    for (const std::string& bad : {home.Path("plain.txt"), home.Path("missing"), std::string("up"),
                                   std::string()}) {
        EXPECT_EQ(CFolderDialog::Validate(QString::fromStdString(bad), &folder), -1) << bad;
        EXPECT_EQ(folder, "unchanged");
    }
}

// The real chooser behind the seam, driven the deterministic way: once it is up, see where it
// opened and whose it is, then point it at the folder and accept, or reject it.
struct Shown {
    QWidget* parent = nullptr;
    QString folder;
};

int RunWith(const QString& start, const QString& folder, bool accept, Shown* shown)
{
    QWidget owner;
    // The timer fires inside the modal loop that BrowseForFolder starts, so this runs while the
    // dialog is up; it waits up to 5 s for the dialog to become the active modal widget.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000));
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (files == nullptr)
            return;
        shown->parent = files->parentWidget();
        shown->folder = files->directory().absolutePath();
        if (!accept) {
            files->reject();
            return;
        }
        files->setDirectory(folder);
        files->selectFile(folder);
        static_cast<QDialog*>(files)->accept();
    });
    CQtModalUi modal;
    QString chosen = "unchanged";
    const int result = modal.BrowseForFolder(&owner, start, &chosen);
    EXPECT_EQ(shown->parent, &owner);
    // After a cancel the output string must still hold its old value.
    EXPECT_EQ(chosen, result == 1 ? folder : "unchanged");
    return result;
}

TEST(FolderDialog, RealDialogOpensOverItsOwnerWhereAskedAndPicksAFolderOrCancels)
{
    TestHome home;
    ASSERT_EQ(mkdir(home.Path("up").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(home.Path("start").c_str(), 0700), 0);
    const QString up = QString::fromStdString(home.Path("up"));
    const QString start = QString::fromStdString(home.Path("start"));
    Shown shown;
    EXPECT_EQ(RunWith(start, up, true, &shown), 1);
    EXPECT_EQ(shown.folder, start);
    // The second run opens at up and is rejected, so it must return 2.
    EXPECT_EQ(RunWith(up, up, false, &shown), 2);
    EXPECT_EQ(shown.folder, up);
}

}  // namespace
