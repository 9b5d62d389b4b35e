// Progress, notices and the upload name as the window shows them.
#include "tests/app/WindowFixture.h"

#include "platform/Messaging.h"
#include "protocol/Messages.h"
#include "serial/CommSession.h"
#include "skin/PercentProgressBar.h"
#include "skin/SkinButton.h"
#include "skin/TransparentStatic.h"

#include <QFile>

#include <cstring>

namespace {

using MainWindowDisplay = WindowTest;

// Each case sends the done count in the first parameter and the total in the second, and the title
// shows done times 100 over total. 1024 of 1000 must read 102%, not be held at 100. 30000000 times
// 100 is 3000000000, more than a signed 32-bit int holds, so the product must be formed in a wider
// type.
TEST_F(MainWindowDisplay, ProgressPercentAsComputedWithoutClipping)
{
    struct ProgressCase {
        WPARAM done;
        LPARAM total;
        const char* title;
    };
    const ProgressCase cases[] = {
        {250, 500, "Vizedo(50%)"},
        {1024, 1000, "Vizedo(102%)"},      // a padded last block
        {0, 500, "Vizedo(0%)"},
        {30000000, 30000000, "Vizedo(100%)"},   // beyond 32-bit done x 100
        {1, 3, "Vizedo(33%)"},
    };
    Open();
    for (const ProgressCase& c : cases) {
        // Setting a notice before each message lets the test check that a progress message clears
        // it.
        window->ShowNotice("Now Loading....");
        platform::SendMessage(window->MessageTarget(), UM_SEND_PROGRESS, c.done, c.total);
        EXPECT_EQ(window->windowTitle(), c.title);
        EXPECT_EQ(window->m_noticeLine->text(), "") << c.title;
    }
    // No total: ignored, whatever the direction.
    window->SetProgress(7);
    platform::SendMessage(window->MessageTarget(), UM_RECEIVE_PROGRESS, 0, 0);
    platform::SendMessage(window->MessageTarget(), UM_RECEIVE_PROGRESS, 5, -1);
    EXPECT_EQ(window->windowTitle(), "Vizedo(7%)");
    EXPECT_EQ(window->m_progress->value(), 7);
}

TEST_F(MainWindowDisplay, WaitNoticeAndPathLine)
{
    Open();
    // The accessible name must follow the text of the notice line as well as its visible text.
    platform::SendMessage(window->MessageTarget(), UM_WAIT_NOTICE, 0, 0);
    EXPECT_EQ(window->m_noticeLine->text(), "Wait a Moment....");
    EXPECT_EQ(window->m_noticeLine->accessibleName(), "Wait a Moment....");

    window->m_strUploadFolder = "/data/up";
    // UM_UPLOAD_FILENAME carries no name in its parameters: the window reads the session's
    // m_szRecvName and joins it to m_strUploadFolder with a slash.
    std::strcpy(window->Session()->m_szRecvName, "box.wcs");
    platform::SendMessage(window->MessageTarget(), UM_UPLOAD_FILENAME, 0, 0);
    EXPECT_EQ(window->m_strUploadName, "box.wcs");
    EXPECT_EQ(window->m_pathLine->text(), "/data/up/box.wcs");
    // A path longer than the line is shortened in the middle there, and whole in its tooltip.
    const QString deep = "/home/technician/" + QString("folder/").repeated(30) + "image.wcs";
    window->ShowFilePath(deep);
    // U+2026 is the ellipsis; ShownText is what the line draws, while the tooltip and accessible
    // name keep the whole path.
    EXPECT_TRUE(window->m_pathLine->ShownText().contains(QChar(0x2026)));
    EXPECT_TRUE(window->m_pathLine->ShownText().endsWith("image.wcs"));
    EXPECT_EQ(window->m_pathLine->toolTip(), deep);
    EXPECT_EQ(window->m_pathLine->accessibleName(), deep);
    // An empty received name clears the path line rather than showing the folder alone.
    window->Session()->m_szRecvName[0] = '\0';
    platform::SendMessage(window->MessageTarget(), UM_UPLOAD_FILENAME, 0, 0);
    EXPECT_EQ(window->m_pathLine->text(), "");
}

// The three sends run in order on one temporary file. X-Modem leaves it alone. Y-Modem with a zero
// first parameter renames it to m_strUploadName. With 0x8100 as that parameter, it deletes it.
TEST_F(MainWindowDisplay, UploadSavedActsOnlyForYmodemUploads)
{
    Open();
    window->m_strUploadFolder = Q(home.dir());
    window->m_strUploadName = "kept.wcs";
    home.WriteFile("tmp_upload.wcs", "data");
    window->m_nMode = 1;
    window->m_nProtocol = 1;
    platform::SendMessage(window->MessageTarget(), UM_UPLOAD_SAVED, 0, 0);
    EXPECT_EQ(home.ReadFile("tmp_upload.wcs"), "data") << "X-Modem uploads never come here";
    window->m_nProtocol = 2;
    platform::SendMessage(window->MessageTarget(), UM_UPLOAD_SAVED, 0, 0);
    EXPECT_EQ(home.ReadFile("kept.wcs"), "data");
    home.WriteFile("tmp_upload.wcs", "partial");
    platform::SendMessage(window->MessageTarget(), UM_UPLOAD_SAVED, 0x8100, 0);
    EXPECT_FALSE(QFile::exists(Q(home.Path("tmp_upload.wcs"))));
}

// For an X-Modem upload, ".bin" is added unless the file name already ends in it, in any case. The
// folder "a.bin" and the inner ".bin" of "x.bin.old" do not count. Downloads keep the answer as
// given.
TEST_F(MainWindowDisplay, FileChoiceByProtocolAndMode)
{
    Open();
    struct ChoiceCase {
        int protocol;
        int mode;
        const char* answer;
        const char* path;
    };
    const ChoiceCase cases[] = {
        {1, 1, "/d/dump", "/d/dump.bin"},
        {1, 1, "/d/dump.BIN", "/d/dump.BIN"},
        {1, 1, "/d/a.bin/dump", "/d/a.bin/dump.bin"},
        {1, 1, "/d/x.bin.old", "/d/x.bin.old.bin"},
        {1, 0, "/d/image", "/d/image"},
        {2, 0, "/d/f.wcs", "/d/f.wcs"},
    };
    for (const ChoiceCase& c : cases) {
        window->m_nProtocol = c.protocol;
        window->m_nMode = c.mode;
        modal.fileAnswer = c.answer;
        window->OnFileOpenSave();
        EXPECT_EQ(window->m_strFilePath, c.path) << c.answer;
        EXPECT_EQ(window->m_pathLine->text(), c.path);
    }
    // A cancel keeps the old choice; a protocol without a dialog does nothing.
    modal.fileAnswer.clear();
    window->OnFileOpenSave();
    EXPECT_EQ(window->m_strFilePath, "/d/f.wcs");
    // Protocol 3 opens no dialog, so the scripted answer is never read.
    window->m_nProtocol = 3;
    modal.fileAnswer = "/d/other";
    window->OnFileOpenSave();
    EXPECT_EQ(window->m_strFilePath, "/d/f.wcs");
    // The folder chooser: the folder shows, the target is the temporary file in it.
    window->m_nProtocol = 2;
    window->m_nMode = 1;
    // Only a result of 1 takes the folder; the loop below shows 2 and -1 leave the earlier folder
    // in place.
    modal.folderResult = 1;
    modal.folderAnswer = "/d/up";
    window->OnFileOpenSave();
    EXPECT_EQ(window->m_strUploadFolder, "/d/up");
    EXPECT_EQ(window->m_pathLine->text(), "/d/up");
    EXPECT_EQ(window->m_strFilePath, "/d/up/tmp_upload.wcs");
    for (int result : {2, -1}) {
        modal.folderResult = result;
        modal.folderAnswer = "/elsewhere";
        window->OnFileOpenSave();
        EXPECT_EQ(window->m_strUploadFolder, "/d/up");
    }
}

// The session stops its threads before the window's message target goes away.
TEST_F(MainWindowDisplay, ClosingDuringATransferStopsItFirst)
{
    Open();
    window->m_nProtocol = 1;
    modal.fileAnswer = Q(MakeFile("image.bin", Pattern(3000)));
    Click(window->m_downUpLoadButton);
    ASSERT_EQ(window->m_nTransferState, 1);
    window.reset();   // the worker is still waiting for the box's start request
    // Reaching this line is the check: the window's destructor returned with no box ever answering
    // the worker.
    SUCCEED();
}

}  // namespace
