/*
 * Tests the password dialog. The static check accepts only the exact word, rejecting changed case,
 * added spaces, an empty entry and a cut-short one. Driven through its edit field, wrong entries
 * keep the dialog open and empty the field, the right entry accepts, and Escape rejects.
 */
#include "dialogs/PasswordDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(Password, OnlyTheExactWord)
{
    EXPECT_TRUE(CPasswordDlg::IsPassword("plumtea"));
    for (const char* wrong : {"Plumtea", "plumteA", "plumtea ", " plumtea", "", "plumte"})
        EXPECT_FALSE(CPasswordDlg::IsPassword(wrong)) << '"' << wrong << '"';
}

// Types each entry and presses Enter; reports whether the dialog was still open after each.
struct Attempt {
    const char* entry;
    bool staysOpen;
};

TEST(Password, WrongEntriesEmptyTheFieldAndTheRightOneAccepts)
{
    CPasswordDlg dialog(nullptr);
    auto* edit = dialog.findChild<QLineEdit*>("IDC_PASSWORD");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.windowTitle(), "Password");
    const Attempt attempts[] = {{"Plumtea", true}, {"plumtea ", true}, {"", true}, {"plumtea", false}};
    std::vector<bool> open;
    std::vector<QString> fieldAfter;
    // A zero timer fires only once exec() has started the dialog's own event loop, so the typed
    // keys reach a showing modal dialog; visibility and text are read right after each Return.
    QTimer::singleShot(0, [&] {
        for (const Attempt& a : attempts) {
            QTest::keyClicks(edit, a.entry);
            QTest::keyClick(edit, Qt::Key_Return);
            open.push_back(dialog.isVisible());
            fieldAfter.push_back(edit->text());
        }
    });
    // done(99) ends a stuck exec() with a code that fails the Accepted check instead of hanging
    // the run.
    QTimer::singleShot(10000, [&] { dialog.done(99); });   // hang guard
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    ASSERT_EQ(open.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(open[i]) << attempts[i].entry;
        EXPECT_EQ(fieldAfter[i], "") << attempts[i].entry;
    }
    EXPECT_FALSE(open[3]);
}

TEST(Password, EscapeCancels)
{
    CPasswordDlg dialog(nullptr);
    QTimer::singleShot(0, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QTimer::singleShot(10000, [&] { dialog.done(99); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

}  // namespace
