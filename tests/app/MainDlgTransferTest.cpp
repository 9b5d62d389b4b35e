// Whole transfers driven from the window against a scripted box on the pty.
#include "tests/app/WindowFixture.h"

#include "protocol/Blocks.h"
#include "protocol/Messages.h"
#include "serial/CommSession.h"
#include "skin/PercentProgressBar.h"
#include "skin/SkinButton.h"
#include "skin/TransparentStatic.h"
#include "tests/protocol/BoxScripts.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <sys/stat.h>

namespace {

using MainWindowTransfer = WindowTest;

// Records the titles and bar positions the window shows while a transfer runs.
struct ProgressWatch {
    // Every valueChanged value in order, including the final reset to 0.
    std::vector<int> percents;
    QMetaObject::Connection connection;
    explicit ProgressWatch(QProgressBar* bar)
    {
        connection = QObject::connect(bar, &QProgressBar::valueChanged,
                                      [this](int value) { percents.push_back(value); });
    }
    // The lambda captures this, so the connection is dropped with the watch rather than left to
    // call into a destroyed object.
    ~ProgressWatch() { QObject::disconnect(connection); }
};

// The X-Modem download's blocks are those of the Y-Modem one, without a header or an end.
void ReceiveXmodemDownload(Box& box, const Bytes& content)
{
    // The box asks with CRC_REQUEST and then acks the data blocks exactly as the Y-Modem helper
    // does.
    box.Send(CRC_REQUEST);
    YmodemDownloadBox::AckBlocks(box, content);
}

TEST_F(MainWindowTransfer, XmodemDownloadShowsProgressAndTheSuccessDialogForModels0And1)
{
    const Bytes content = Pattern(5000);
    const std::string path = MakeFile("image.BIN", content);
    // Each model gets a fresh ScriptedModalUi and window, reset at the loop's end, so boxes and
    // runs recorded belong to that model only.
    for (int model : {0, 1, 2}) {
        SCOPED_TRACE(model);
        modal = ScriptedModalUi();
        Open();
        window->m_nProtocol = 1;
        window->m_nModel = model;
        modal.fileAnswer = Q(path);
        ProgressWatch watch(window->m_progress);
        QStringList titles;
        // Collects every title so the percent titles shown during the transfer can be checked
        // after it.
        QObject::connect(window.get(), &QWidget::windowTitleChanged,
                         [&](const QString& title) { titles << title; });
        RunTransfer([&](Box& box) { ReceiveXmodemDownload(box, content); });
        EXPECT_EQ(statusWhileRunning, "Downloading..");
        EXPECT_EQ(modal.openFilters, std::vector<QString>{"DownLoad File(*.BIN)"});
        EXPECT_EQ(window->m_pathLine->text(), Q(path));
        // Percent rises block by block to 100 (or past it: the last block is padded), then
        // the result sets it back to 0.
        EXPECT_TRUE(titles.contains("Vizedo(20%)")) << titles.join(", ").toStdString();
        // At least the first block's percent, a later one and the closing reset to 0 are expected.
        ASSERT_GE(watch.percents.size(), 3u);
        EXPECT_EQ(watch.percents.front(), 20);   // 1024 of 5000
        // The last value is the reset to 0, so only the values before it must rise.
        EXPECT_TRUE(std::is_sorted(watch.percents.begin(), watch.percents.end() - 1));
        EXPECT_EQ(watch.percents.back(), 0);
        // 5000 bytes take five 1024-byte blocks. Counting the padded 5120 bytes gives 102 percent,
        // and counting the real size gives 100.
        EXPECT_TRUE(titles.contains("Vizedo(100%)") || titles.contains("Vizedo(102%)"))
            << titles.join(", ").toStdString();
        // Model 2 reports success with a message box. Models 0 and 1 run the success dialog with
        // the file path instead.
        if (model == 2) {
            EXPECT_EQ(modal.boxes, (std::vector<ScriptedModalUi::Box>{{"Download Success!!", "Success"}}));
            EXPECT_TRUE(modal.successRuns.empty());
        } else {
            EXPECT_TRUE(modal.boxes.empty());
            EXPECT_EQ(modal.successRuns, std::vector<QString>{Q(path)});
        }
        // 3 is the state after a finished transfer, where a refused start leaves 0.
        EXPECT_EQ(window->m_nTransferState, 3);
        EXPECT_EQ(window->windowTitle(), "Vizedo(DownLoad)");
        EXPECT_TRUE(window->m_downUpLoadButton->isVisible());
        EXPECT_FALSE(window->m_cancelButton->isVisible());
        // The middle code of the expected status line is picked by model, indexed 0 to 2.
        const char* codes[] = {"13F1", "13FF", "5EEE"};
        EXPECT_EQ(StatusText(), QString("Ver 2.09-%1-RUX ( 2008.04.22. )").arg(codes[model]));
        window.reset();
    }
}

TEST_F(MainWindowTransfer, YmodemDownloadSendsHeaderBlocksAndEnd)
{
    const Bytes content = Pattern(3000, 5);
    const std::string path = MakeFile("sample.wcs", content);
    Open();
    modal.fileAnswer = Q(path);
    RunTransfer([&](Box& box) {
        // The header carries the file name and its size as decimal text, here "sample.wcs" and
        // "3000".
        YmodemDownloadBox::AckHeader(box, YmodemDownloadBox::HeaderData("sample.wcs", "3000"));
        YmodemDownloadBox::AckBlocks(box, content);
        YmodemDownloadBox::EndExchange(box);
    });
    // Y-Modem, the default protocol 2, offers the *.WCS filter, where X-Modem offers *.BIN.
    EXPECT_EQ(modal.openFilters, std::vector<QString>{"DownLoad File(*.WCS)"});
    EXPECT_EQ(modal.boxes, (std::vector<ScriptedModalUi::Box>{{"Download Success!!", "Success"}}));
    EXPECT_EQ(window->m_noticeLine->text(), "");
    EXPECT_EQ(StatusText(), "Ver 2.09-5EEE-RUY ( 2008.04.22. )");
}

std::vector<Bytes> UploadBlocks(std::size_t size)
{
    std::vector<Bytes> blocks;
    // One 1024-byte block for each started 1024 bytes, each seeded with its index. 2000 bytes give
    // two blocks, seeded 0 and 1.
    for (std::size_t offset = 0; offset < size; offset += 1024)
        blocks.push_back(Pattern(1024, unsigned(blocks.size())));
    return blocks;
}

void SendYmodemUpload(Box& box, const std::string& name, const std::vector<Bytes>& blocks,
                      std::size_t size)
{
    // The header data is the name, a NUL and the decimal size, as in log.txt, NUL, 2000.
    YmodemUploadBox::SendHeader(box, YmodemUploadBox::HeaderData(name + '\0' + std::to_string(size)));
    YmodemUploadBox::SendBlocks(box, blocks);
    YmodemUploadBox::EndExchange(box);
}

TEST_F(MainWindowTransfer, YmodemUploadTakesTheAnnouncedNameNumberedWhenTaken)
{
    const std::string folder = home.Path("up");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    home.WriteFile("up/log.txt", "old");
    const std::vector<Bytes> blocks = UploadBlocks(2000);
    Open();
    window->m_nMode = 1;
    modal.folderResult = 1;
    modal.folderAnswer = Q(folder);
    // log.txt already exists, so the first upload is saved as log(1).txt. The second, with that
    // name now taken too, is saved as log(2).txt.
    for (const char* expected : {"log(1).txt", "log(2).txt"}) {
        SCOPED_TRACE(expected);
        modal.boxes.clear();
        window->m_strFilePath.clear();   // the folder chooser comes first each time
        RunTransfer([&](Box& box) { SendYmodemUpload(box, "log.txt", blocks, 2000); });
        EXPECT_EQ(statusWhileRunning, "Uploading..");
        EXPECT_EQ(modal.boxes, (std::vector<ScriptedModalUi::Box>{{"Upload Success", "Success"}}));
        EXPECT_EQ(window->m_pathLine->text(), Q(folder + "/log.txt"));
        const Bytes all = XmodemUploadBox::Joined(blocks, blocks.size());
        // Of the 2048 bytes sent, only the 2000 announced in the header are written, so the last
        // block's padding is dropped.
        EXPECT_EQ(home.ReadFile(std::string("up/") + expected), std::string(all.begin(), all.begin() + 2000));
    }
    EXPECT_EQ(home.ReadFile("up/log.txt"), "old");
    // No tmp_upload.wcs may be left in the target folder after the upload.
    EXPECT_FALSE(QFile::exists(Q(folder + "/tmp_upload.wcs")));
    EXPECT_EQ(modal.folderRuns, 2);
}

TEST_F(MainWindowTransfer, XmodemUploadWritesTheChosenFileWithBinAdded)
{
    const std::vector<Bytes> blocks = XmodemUploadBox::BlocksAnnouncing(1500, {1024, 128, 128, 128, 128});
    Open();
    window->m_nMode = 1;
    window->m_nProtocol = 1;
    modal.fileAnswer = Q(home.Path("dump"));
    RunTransfer([&](Box& box) {
        // The window must open with CRC_REQUEST, and after the blocks it must ACK the box's EOT.
        box.Expect(Bytes{CRC_REQUEST}, "start request");
        XmodemUploadBox::SendAcked(box, blocks, 1, blocks.size());
        box.Send(EOT);
        box.Expect(Bytes{ACK}, "ACK of EOT");
    });
    EXPECT_EQ(modal.saveFilters, std::vector<QString>{"DownLoad File(*.BIN)"});
    // A chosen name without an extension gets ".bin" appended, so "dump" is stored as "dump.bin".
    EXPECT_EQ(window->m_strFilePath, Q(home.Path("dump.bin")));
    EXPECT_EQ(modal.boxes, (std::vector<ScriptedModalUi::Box>{{"Upload Success", "Success"}}));
    const Bytes all = XmodemUploadBox::Joined(blocks, blocks.size());
    // With no size announced, the whole joined content of every block is written.
    EXPECT_EQ(home.ReadFile("dump.bin"), std::string(all.begin(), all.end()));
}

// Until the box asks, the notice line keeps "Now Loading...."; its tooltip, and what a screen
// reader says after it, name the port and device the window waits on and what to do. The
// first block, or Cancel, takes both away with the notice.
TEST_F(MainWindowTransfer, StartWaitNoticeSaysWhatItWaitsFor)
{
    const std::string path = MakeFile("image.wcs", Pattern(3000));
    const QString device = Q(home.Path("dosdevices/com1"));
    struct Case {
        int mode;
        QString waitsFor;
        bool progress;   // a first block arrives before the Cancel
    };
    const Case cases[] = {
        {0, "to ask for " + Q(path), false},
        {0, "to ask for " + Q(path), true},
        {1, "to start sending", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Open();
        window->m_nMode = c.mode;
        // RefreshModeView brings the buttons and title in line with the mode set directly above,
        // before the click reads it.
        window->RefreshModeView();
        modal.fileAnswer = Q(path);
        modal.folderAnswer = Q(home.Path("up"));
        modal.folderResult = 1;
        // The folder must exist for the mode 1 case, whose folder chooser answers with it.
        QDir().mkpath(Q(home.Path("up")));
        Click(window->m_downUpLoadButton);
        ASSERT_TRUE(window->m_cancelButton->isVisible());
        // The expected text names COM1 with its device path under home, then what the window waits
        // for, which differs by mode.
        const QString expected = "Waiting for the box on COM1 (" + device + ") " + c.waitsFor +
                                 ": switch the box off and on; Cancel stops";
        EXPECT_EQ(window->m_noticeLine->text(), "Now Loading....");
        EXPECT_EQ(window->m_noticeLine->accessibleName(), "Now Loading....");
        EXPECT_EQ(window->m_noticeLine->toolTip(), expected);
        EXPECT_EQ(window->m_noticeLine->accessibleDescription(), expected);
        if (c.progress) {
            // A progress message in the mode's direction, 1024 of 3000, stands for the first
            // block. It clears the notice text and its tooltip before Cancel.
            platform::SendMessage(window->MessageTarget(),
                                  c.mode == 0 ? UM_SEND_PROGRESS : UM_RECEIVE_PROGRESS, 1024, 3000);
            EXPECT_EQ(window->m_noticeLine->text(), "");
            EXPECT_EQ(window->m_noticeLine->toolTip(), "");
        }
        // Cancel clears the tooltip and the description in every case, whether or not a block came
        // first.
        Click(window->m_cancelButton);
        EXPECT_EQ(window->m_noticeLine->toolTip(), "");
        EXPECT_EQ(window->m_noticeLine->accessibleDescription(), "");
        // Window and scripted UI are replaced for each case, so no state carries over to the next.
        window.reset();
        modal = ScriptedModalUi();
    }
}

TEST_F(MainWindowTransfer, RefusedStartsSayWhy)
{
    Open();
    modal.fileAnswer = Q(home.Path("missing.wcs"));
    // A chosen file that does not exist gives an Error box with the path on a second line. It
    // leaves the state at 0 and the download button shown.
    Click(window->m_downUpLoadButton);
    EXPECT_EQ(modal.boxes, (std::vector<ScriptedModalUi::Box>{
                               {Q("Not Find - DownLoad File!!\n" + home.Path("missing.wcs")), "Error"}}));
    EXPECT_EQ(window->m_nTransferState, 0);
    EXPECT_TRUE(window->m_downUpLoadButton->isVisible());
    EXPECT_EQ(window->m_noticeLine->text(), "Now Loading....");

    // With the port closed the file dialog still comes first, then the collision box.
    modal = ScriptedModalUi();
    // Clearing the path makes the next click ask for a file again.
    window->m_strFilePath.clear();
    modal.fileAnswer = Q(MakeFile("image.wcs", Pattern(10)));
    // With the port disconnected, the file chooser still runs once before the collision box.
    window->Session()->Disconnect();
    Click(window->m_downUpLoadButton);
    EXPECT_EQ(modal.openFilters.size(), 1u);
    EXPECT_EQ(modal.boxes, (std::vector<ScriptedModalUi::Box>{{"COM Collision !!!", "Error"}}));

    // A cancelled file dialog ends the command silently.
    modal = ScriptedModalUi();
    window->m_strFilePath.clear();
    // The port is reconnected, so the silent end below comes from the cancelled chooser alone and
    // not from a collision.
    window->Session()->Connect();
    Click(window->m_downUpLoadButton);
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_EQ(window->m_nTransferState, 0);
}

}  // namespace
