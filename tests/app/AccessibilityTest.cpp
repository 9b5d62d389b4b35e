// What a screen reader gets through Qt's accessibility interfaces (which AT-SPI serves):
// every control with its role and a name equal to what it shows, the bar's value in percent,
// names that follow each change of the status line and the notice, and the result boxes as
// alerts. (The change events themselves cannot be caught here: Qt 6.4 drops every
// accessibility event while no bridge is active, and the offscreen platform has none.)
#include "tests/app/WindowFixture.h"

#include "app/QtModalUi.h"
#include "skin/PercentProgressBar.h"
#include "skin/SkinButton.h"
#include "skin/TransparentStatic.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

using Accessibility = WindowTest;

QAccessibleInterface* Face(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

TEST_F(Accessibility, EveryControlHasItsRoleAndTheNameItShows)
{
    modal.fileAnswer = Q(MakeFile("image.wcs", Bytes(10, 1)));
    Open();
    window->OnFileOpenSave();
    struct Expected {
        QWidget* control;
        QAccessible::Role role;
        QString name;
    };
    const Expected controls[] = {
        {window->m_closeButton, QAccessible::Button, "Close"},
        {window->m_settingButton, QAccessible::Button, "Setting"},
        {window->m_downUpLoadButton, QAccessible::Button, "DownLoad"},
        {window->m_fileOpenSaveButton, QAccessible::Button, "File Open"},
        {window->m_cancelButton, QAccessible::Button, "Cancel"},
        {window->m_pathLine, QAccessible::StaticText, modal.fileAnswer},
        {window->m_statusLine, QAccessible::StaticText, StatusText()},
        {window->m_progress, QAccessible::ProgressBar, "0%"},
    };
    for (const Expected& e : controls) {
        QAccessibleInterface* face = Face(e.control);
        ASSERT_NE(face, nullptr) << e.control->objectName().toStdString();
        EXPECT_EQ(face->role(), e.role) << e.control->objectName().toStdString();
        EXPECT_EQ(face->text(QAccessible::Name), e.name) << e.control->objectName().toStdString();
        EXPECT_FALSE(e.name.isEmpty()) << e.control->objectName().toStdString();
    }
    // The window's tree holds each control shown.
    QAccessibleInterface* tree = Face(window.get());
    std::vector<QObject*> children;
    for (int i = 0; i < tree->childCount(); ++i)
        children.push_back(tree->child(i)->object());
    for (QWidget* shown : {static_cast<QWidget*>(window->m_closeButton), static_cast<QWidget*>(window->m_settingButton),
                           static_cast<QWidget*>(window->m_downUpLoadButton),
                           static_cast<QWidget*>(window->m_fileOpenSaveButton),
                           static_cast<QWidget*>(window->m_pathLine), static_cast<QWidget*>(window->m_statusLine),
                           static_cast<QWidget*>(window->m_noticeLine)})
        EXPECT_NE(std::find(children.begin(), children.end(), shown), children.end()) << shown->objectName().toStdString();
    EXPECT_EQ(tree->text(QAccessible::Name), window->windowTitle());
}

TEST_F(Accessibility, TheBarGivesItsValueInPercent)
{
    Open();
    window->m_progress->show();
    window->SetProgress(42);
    QAccessibleInterface* bar = Face(window->m_progress);
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 42);
    EXPECT_EQ(bar->valueInterface()->minimumValue().toInt(), 0);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 100);
    window->m_progress->repaint();
    EXPECT_EQ(bar->text(QAccessible::Name), "42%");
}

TEST_F(Accessibility, TheNamesFollowTheStatusLineAndTheNotice)
{
    Open();
    window->OnWaitNotice();
    EXPECT_EQ(Face(window->m_noticeLine)->text(QAccessible::Name), "Wait a Moment....");
    const QString before = StatusText();
    window->m_nAccount = 2;
    window->RefreshStatusLine();
    ASSERT_NE(StatusText(), before);
    EXPECT_EQ(Face(window->m_statusLine)->text(QAccessible::Name), StatusText());
}

// The box the window shows for a result is an alert, holds its text, and ends by keyboard.
TEST_F(Accessibility, ResultBoxesAreAlertsThatEndByKeyboard)
{
    Open();
    CQtModalUi real;
    QAccessible::Role role = QAccessible::NoRole;
    QString texts;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        answer.stop();
        QAccessibleInterface* face = Face(box);
        role = face->role();
        for (int i = 0; i < face->childCount(); ++i)
            texts += face->child(i)->text(QAccessible::Name) + "|";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    answer.start(5);
    real.MessageBox(window.get(), "Download Success!!", "Success");
    EXPECT_EQ(role, QAccessible::AlertMessage);
    EXPECT_TRUE(texts.contains("Download Success!!")) << texts.toStdString();
}

}  // namespace
