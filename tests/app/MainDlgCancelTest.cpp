// Cancel during each transfer, the result boxes, and calls into the session from inside a
// worker's message.
#include "tests/app/WindowFixture.h"

#include "platform/Clock.h"
#include "platform/Messaging.h"
#include "protocol/Blocks.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"
#include "serial/CommSession.h"
#include "skin/PercentProgressBar.h"
#include "skin/SkinButton.h"
#include "skin/TransparentStatic.h"
#include "tests/protocol/BoxScripts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <sys/stat.h>

namespace {

// Counts timer events delivered while the GUI thread waits for another thread.
class TimersInsideWaits : public QObject {
public:
    TimersInsideWaits() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimersInsideWaits() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Timer && platform::IsWaitingForThread();
        return false;
    }
};

struct CancelCase {
    const char* name;
    int mode;
    int protocol;
    std::function<void(Box&)> script;
    // A block in flight when the stop comes may still fail as a block does; only a stop
    // noticed between blocks or before the start is a silent RESULT_STOPPED. The boxes that
    // may show; no other may.
    std::vector<ScriptedModalUi::Box> mayShow;
};

void PrintTo(const CancelCase& c, std::ostream* out)
{
    *out << c.name;
}

void CancelAndDrain(Box& box)
{
    box.RequestCancel();
    box.ReadUntilQuiet();
}

// Each script lets the transfer get under way, asks for Cancel and then stays silent.
const CancelCase kCancelCases[] = {
    {"XmodemDownloadBeforeTheStart", 0, 1, CancelAndDrain, {}},
    {"YmodemDownloadBeforeTheStart", 0, 2, CancelAndDrain, {}},
    {"XmodemDownloadInBlock1", 0, 1, [](Box& box) {
         box.Send(CRC_REQUEST);
         box.Read(1029);
         CancelAndDrain(box);
     }, {{"Model Version Check", "Error"}}},
    {"YmodemDownloadInBlock1", 0, 2, [](Box& box) {
         box.Send(CRC_REQUEST);
         box.Read(133);
         box.Send(Bytes{ACK, CRC_REQUEST});
         box.Read(1029);
         CancelAndDrain(box);
     }, {{"Model Version Check", "Error"}}},
    {"XmodemUploadAfterBlock1", 1, 1, [](Box& box) {
         box.Expect(Bytes{CRC_REQUEST}, "start request");
         XmodemUploadBox::SendAcked(box, XmodemUploadBox::BlocksAnnouncing(5000, {1024}), 1, 1);
         CancelAndDrain(box);
     }, {{"No Send Data", "Error"}}},
    {"YmodemUploadAfterBlock1", 1, 2, [](Box& box) {
         YmodemUploadBox::SendHeader(box, YmodemUploadBox::HeaderData(std::string("d.wcs\0", 6) + "5000"));
         YmodemUploadBox::SendBlocks(box, {Pattern(1024)});
         CancelAndDrain(box);
     }, {}},
};

class MainWindowCancel : public WindowTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(MainWindowCancel, StopsWithoutABoxAndLeavesNoPartialFile)
{
    const CancelCase& c = GetParam();
    const std::string folder = home.Path("up");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    Open();
    window->m_nMode = c.mode;
    window->m_nProtocol = c.protocol;
    modal.fileAnswer = Q(c.mode == 0 ? MakeFile("image", Pattern(5000)) : folder + "/dump.bin");
    modal.folderResult = 1;
    modal.folderAnswer = Q(folder);
    // A timer that falls due all the time, so that any timer run inside the wait shows.
    QTimer busy;
    busy.start(1);
    TimersInsideWaits timers;
    RunTransfer(c.script);
    for (const ScriptedModalUi::Box& shown : modal.boxes)
        EXPECT_NE(std::find(c.mayShow.begin(), c.mayShow.end(), shown), c.mayShow.end())
            << testing::PrintToString(shown);
    EXPECT_LE(modal.boxes.size(), 1u);
    EXPECT_TRUE(modal.successRuns.empty());
    EXPECT_EQ(window->m_nTransferState, 0);
    EXPECT_EQ(window->windowTitle(), c.mode == 0 ? "Vizedo(DownLoad)" : "Vizedo(UpLoad)");
    EXPECT_TRUE(window->m_downUpLoadButton->isVisible());
    EXPECT_FALSE(window->m_cancelButton->isVisible());
    EXPECT_FALSE(window->m_progress->isVisible());
    EXPECT_EQ(window->m_noticeLine->text(), "");
    EXPECT_EQ(timers.count, 0) << "a timer fired inside the Cancel's wait";
    EXPECT_FALSE(QFile::exists(Q(folder + "/tmp_upload.wcs")));
    EXPECT_FALSE(QFile::exists(Q(folder + "/dump.bin")));
}

INSTANTIATE_TEST_SUITE_P(EachTransfer, MainWindowCancel, testing::ValuesIn(kCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

using MainWindowResults = WindowTest;

TEST_F(MainWindowResults, EachFailureHasItsBoxAndTheIdleViewReturns)
{
    struct ResultCase {
        int code;
        std::vector<ScriptedModalUi::Box> boxes;
    };
    const ResultCase cases[] = {
        {RESULT_NO_HANDSHAKE, {{"SetTop Power Off and On", "Error"}}},
        {RESULT_NO_DATA, {{"No Send Data", "Error"}}},
        {RESULT_MODEL_CHECK, {{"Model Version Check", "Error"}}},
        {RESULT_STOPPED, {}},
    };
    Open();
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.code);
        modal.boxes.clear();
        window->m_nTransferState = 1;
        window->RefreshModeView();
        window->ShowNotice("Now Loading....");
        platform::SendMessage(window->MessageTarget(), UM_TRANSFER_RESULT, c.code, 0);
            EXPECT_EQ(modal.boxes, c.boxes);
        EXPECT_EQ(window->m_nTransferState, 0);
        EXPECT_EQ(window->windowTitle(), "Vizedo(DownLoad)");
        EXPECT_TRUE(window->m_downUpLoadButton->isVisible());
        EXPECT_FALSE(window->m_cancelButton->isVisible());
        EXPECT_EQ(window->m_noticeLine->text(), "");
    }
}

TEST_F(MainWindowResults, UnknownResultResetsOnlyTheState)
{
    Open();
    window->m_nTransferState = 2;
    window->RefreshModeView();
    window->SetProgress(42);
    platform::SendMessage(window->MessageTarget(), UM_TRANSFER_RESULT, 0x1234, 0);
    EXPECT_EQ(window->m_nTransferState, 0);
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_TRUE(window->m_cancelButton->isVisible());
    EXPECT_EQ(window->windowTitle(), "Vizedo(42%)");
}

// A box opened by a worker's message keeps that worker waiting; stopping, starting or
// disconnecting from inside it must be refused rather than wait for ever.
TEST_F(MainWindowResults, SessionCallsFromInsideAResultBoxAreRefused)
{
    const Bytes content = Pattern(3000);
    const std::string path = MakeFile("image.bin", content);
    Open();
    window->m_nProtocol = 1;
    modal.fileAnswer = Q(path);
    std::vector<int> answers;
    modal.insideBox = [&] {
        CCommSession* session = window->Session();
        answers = {session->StopDownload(), session->StopUpload(), session->Disconnect(),
                   session->Connect(), session->StartDownload(path.c_str(), 1),
                   session->StartUpload(home.Path("x.bin").c_str(), 1)};
        window->OnCancelTransfer();   // as a Cancel reached from inside the box would
    };
    RunTransfer([&](Box& box) {
        box.Send(CRC_REQUEST);
        box.Read(1029);
        box.Send(CAN);
        box.ReadUntilQuiet();
    });
    EXPECT_EQ(modal.boxes, (std::vector<ScriptedModalUi::Box>{{"Model Version Check", "Error"}}));
    EXPECT_EQ(answers, (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(window->Session()->m_pPort->m_bOpen);
    EXPECT_FALSE(QFile::exists(Q(home.Path("x.bin"))));
    // The session works as before once the box is closed.
    modal = ScriptedModalUi();
    modal.fileAnswer = Q(path);
    window->m_strFilePath.clear();
    RunTransfer([&](Box& box) {
        box.Send(CRC_REQUEST);
        for (const BlockSpan& span : BlocksOf(content.size())) {
            box.Read(span.length + 5);
            box.Send(ACK);
        }
    });
    EXPECT_EQ(modal.boxes, (std::vector<ScriptedModalUi::Box>{{"Download Success!!", "Success"}}));
}

}  // namespace
