// Starting, stopping and waiting for transfer workers, with the real workers on a pty.
#include "tests/serial/SerialFixture.h"

#include "protocol/Blocks.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

using Params = std::vector<std::pair<WPARAM, LPARAM>>;

// A session on COM1 with helpers that check the state between transfers: no worker, no open file,
// and the receiver listening.
class TransferTest : public SessionTest {
protected:
    // A file of `size` bytes in the test's config dir.
    std::string MakeFile(const std::string& name, std::size_t size)
    {
        // The name is relative to the config dir; the returned full path is what the starts take.
        home.WriteFile(name, std::string(size, 'v'));
        return home.Path(name);
    }

    // The receive thread runs and hands on what the box sends.
    void ExpectReceiving()
    {
        EXPECT_NE(session.m_hRecvThread.load(), nullptr);
        EXPECT_EQ(session.m_bReceiving.load(), 1);
        // Counting from the bytes already delivered lets a test call this more than once.
        const std::size_t before = target.ReceivedBytes().size();
        pty.Send("ping");
        EXPECT_TRUE(PumpUntil([&] { return target.ReceivedBytes().size() >= before + 4; },
                              "bytes through the receive thread"));
    }

    void ExpectIdle()
    {
        EXPECT_EQ(session.m_hDownloadThread.load(), nullptr);
        EXPECT_EQ(session.m_hUploadThread.load(), nullptr);
        EXPECT_EQ(session.m_bDownloading.load(), 0);
        EXPECT_EQ(session.m_bUploading.load(), 0);
        EXPECT_EQ(session.m_hFile, nullptr);
    }

    // A worker's last progress message carries (0, 0); this checks that it is also the last
    // message of all.
    bool EndedWith(UINT progress) const
    {
        return !target.messages.empty() && target.messages.back().msg == progress &&
               target.messages.back().wParam == 0 && target.messages.back().lParam == 0;
    }
};

}  // namespace

TEST_F(TransferTest, SecondStartIsRefusedAndTheFirstRunsOn)
{
    const std::string path = MakeFile("image.bin", 2048);
    const std::string other = home.Path("upload.bin");
    // A download of a 2048-byte file; while it runs the receive thread is stopped, so the worker
    // reads the port alone.
    ASSERT_EQ(session.StartDownload(path.c_str(), PROTOCOL_XMODEM), 1);
    const platform::HTHREAD worker = session.m_hDownloadThread.load();
    const platform::HFILE file = session.m_hFile;
    EXPECT_EQ(session.m_hRecvThread.load(), nullptr);

    // A second download, even one asking for protocol 3, and an upload are all refused while the
    // worker runs; the refused upload never creates its file.
    EXPECT_EQ(session.StartDownload(path.c_str(), PROTOCOL_XMODEM), 0);
    EXPECT_EQ(session.StartDownload(path.c_str(), 3), 0);
    EXPECT_EQ(session.StartUpload(other.c_str(), PROTOCOL_XMODEM), 0);
    EXPECT_FALSE(platform::PathExists(other));
    EXPECT_EQ(session.m_hDownloadThread.load(), worker);
    EXPECT_EQ(session.m_hFile, file);
    EXPECT_EQ(session.m_bDownloading.load(), 1);

    pty.Send("C");
    // These 3 bytes are the head of the first block: STX, block number 1 and its complement 0xFE.
    const auto header = pty.Receive(3, std::chrono::seconds(10));
    EXPECT_EQ(header, (std::vector<unsigned char>{STX, 0x01, 0xFE}));

    // Stopping leaves no worker, sends the closing progress message and starts the receive thread
    // again.
    EXPECT_EQ(session.StopDownload(), 1);
    ExpectIdle();
    EXPECT_TRUE(EndedWith(UM_SEND_PROGRESS));
    ExpectReceiving();
}

// Each case either lacks the file or its folder, or asks for a protocol the session rejects (0 or
// 3).
struct RefusedStart {
    const char* name;
    bool upload;
    int protocol;
    bool fileExists;   // whether the start opens or creates the file before it gives up
};

void PrintTo(const RefusedStart& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedStartTest : public TransferTest, public testing::WithParamInterface<RefusedStart> {};

TEST_P(RefusedStartTest, ClosesTheFileAndKeepsTheReceiver)
{
    const RefusedStart& c = GetParam();
    const std::string path =
        c.fileExists ? MakeFile("transfer.bin", 300) : home.Path("missing/transfer.bin");
    // Known values to compare against after the refusal.
    std::strcpy(session.m_szSendPath, "earlier.bin");
    std::strcpy(session.m_szRecvName, "earlier.wcs");
    const int started = c.upload ? session.StartUpload(path.c_str(), c.protocol)
                                 : session.StartDownload(path.c_str(), c.protocol);
    EXPECT_EQ(started, 0);
    ExpectIdle();
    // Only a started transfer replaces the names of the last one.
    EXPECT_STREQ(session.m_szSendPath, "earlier.bin");
    EXPECT_STREQ(session.m_szRecvName, "earlier.wcs");
    // Only a file that existed could have been opened, so only then is the process's open files
    // checked.
    if (c.fileExists) {
        EXPECT_FALSE(ProcessHasOpen(path));
    }
    // A refused start reports no transfer result.
    EXPECT_TRUE(target.Of(UM_TRANSFER_RESULT).empty());
    // The receive thread that SetUp started still runs after the refusal.
    ExpectReceiving();
}

INSTANTIATE_TEST_SUITE_P(
    Starts, RefusedStartTest,
    testing::Values(RefusedStart{"DownloadMissingFile", false, PROTOCOL_XMODEM, false},
                    RefusedStart{"UploadIntoMissingFolder", true, PROTOCOL_YMODEM, false},
                    RefusedStart{"DownloadProtocol3", false, 3, true},
                    RefusedStart{"DownloadProtocol0", false, 0, true},
                    RefusedStart{"UploadProtocol3", true, 3, true}),
    [](const testing::TestParamInfo<RefusedStart>& info) { return std::string(info.param.name); });

TEST_F(TransferTest, StartsOnAClosedPortAreRefused)
{
    const std::string path = MakeFile("image.bin", 128);
    const std::string upload = home.Path("upload.bin");
    session.Disconnect();
    // Disconnect closes the port, so neither direction starts.
    EXPECT_EQ(session.StartDownload(path.c_str(), PROTOCOL_XMODEM), 0);
    EXPECT_EQ(session.StartUpload(upload.c_str(), PROTOCOL_XMODEM), 0);
    EXPECT_FALSE(platform::PathExists(upload));
    ExpectIdle();
}

// The only limit on the path is the system's: 260 characters is another system's.
TEST_F(TransferTest, DownloadPathsUpToTheSystemsLimit)
{
    // DeepFolder(600) nests folders to a path far longer than 260 characters; WriteFile takes a
    // name relative to the config dir, hence the dir and its slash are cut off.
    const std::string path = home.DeepFolder(600) + "/image.wcs";
    home.WriteFile(path.substr(home.dir().size() + 1), "data");
    ASSERT_EQ(session.StartDownload(path.c_str(), PROTOCOL_YMODEM), 1);
    EXPECT_STREQ(session.m_szSendPath, path.c_str());
    session.StopDownload();
    ExpectIdle();

    // One slash plus sizeof m_szSendPath letters leaves no room for the terminator, so the start
    // is refused and the last path stays.
    const std::string tooLong = "/" + std::string(sizeof session.m_szSendPath, 'x');
    EXPECT_EQ(session.StartDownload(tooLong.c_str(), PROTOCOL_YMODEM), 0);
    EXPECT_STREQ(session.m_szSendPath, path.c_str());
    ExpectIdle();
    ExpectReceiving();
}

TEST_F(TransferTest, OnlyYmodemDownloadsCopyThePath)
{
    const std::string path = MakeFile("image.wcs", 1000);
    std::strcpy(session.m_szSendPath, "earlier");
    // An XMODEM download leaves m_szSendPath alone; only the YMODEM one below copies the path in.
    ASSERT_EQ(session.StartDownload(path.c_str(), PROTOCOL_XMODEM), 1);
    EXPECT_STREQ(session.m_szSendPath, "earlier");
    session.StopDownload();

    ASSERT_EQ(session.StartDownload(path.c_str(), PROTOCOL_YMODEM), 1);
    EXPECT_STREQ(session.m_szSendPath, path.c_str());
    session.StopDownload();
    ExpectIdle();
    ExpectReceiving();
}

TEST_F(TransferTest, UploadTruncatesTheFileAndClearsTheAnnouncedName)
{
    const std::string path = MakeFile("upload.bin", 5000);
    std::strcpy(session.m_szRecvName, "stale.wcs");
    // The upload start truncates the 5000-byte file to 0 bytes and zeroes every byte of
    // m_szRecvName, not only the first.
    ASSERT_EQ(session.StartUpload(path.c_str(), PROTOCOL_XMODEM), 1);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(std::string(session.m_szRecvName, sizeof session.m_szRecvName),
              std::string(sizeof session.m_szRecvName, '\0'));
    EXPECT_EQ(session.StopUpload(), 1);
    ExpectIdle();
    // The stop closes the upload file and ends with UM_RECEIVE_PROGRESS (0, 0), the progress
    // message of uploads.
    EXPECT_FALSE(ProcessHasOpen(path));
    EXPECT_TRUE(EndedWith(UM_RECEIVE_PROGRESS));
    ExpectReceiving();
}

TEST_F(TransferTest, CancelWhileWaitingForTheBox)
{
    const std::string path = MakeFile("image.bin", 2048);
    // Stopped before the box sends anything, the worker reports RESULT_STOPPED exactly once.
    ASSERT_EQ(session.StartDownload(path.c_str(), PROTOCOL_XMODEM), 1);
    EXPECT_EQ(session.StopDownload(), 1);
    ExpectIdle();
    EXPECT_EQ(target.Of(UM_TRANSFER_RESULT), (Params{{RESULT_STOPPED, 0}}));
    EXPECT_TRUE(EndedWith(UM_SEND_PROGRESS));
    EXPECT_FALSE(ProcessHasOpen(path));
    // A stop with no transfer running still returns 1.
    EXPECT_EQ(session.StopDownload(), 1);
    ExpectReceiving();
}

// The worker waits in its progress send to the test thread, which handles nothing until the
// stop's own wait does.
TEST_F(TransferTest, CancelWhileTheWorkerWaitsInASend)
{
    const std::string path = MakeFile("image.bin", 2048);
    ASSERT_EQ(session.StartDownload(path.c_str(), PROTOCOL_XMODEM), 1);
    // "C" starts the transfer; the 1029 bytes are the first block's 3-byte head, its 1024 data
    // bytes and 2 check bytes.
    pty.Send("C");
    ASSERT_EQ(pty.Receive(3 + 1024 + 2, std::chrono::seconds(10)).size(), 1029u);
    // The ACK makes the worker send progress, 1024 of 2048 bytes, to this thread, which does not
    // handle it yet.
    pty.Send(std::vector<unsigned char>{ACK});
    // Returns as soon as a message waits for this thread, without handling it.
    platform::WaitThreadStep(session.m_hDownloadThread.load(), 60000);

    // The stop's wait handles the pending progress send, so the list shows (1024, 2048) before the
    // closing (0, 0).
    EXPECT_EQ(session.StopDownload(), 1);
    ExpectIdle();
    EXPECT_EQ(target.Of(UM_SEND_PROGRESS), (Params{{1024, 2048}, {0, 0}}));
    EXPECT_EQ(target.Of(UM_TRANSFER_RESULT), (Params{{RESULT_STOPPED, 0}}));
    EXPECT_TRUE(EndedWith(UM_SEND_PROGRESS));
    ExpectReceiving();
}

// A worker that ends by itself right when Cancel comes: whichever side clears the run flag
// first closes the handle (twice would be a double free), and the disconnect that follows
// leaves no receive thread behind, although the worker may still have been restarting it.
TEST_F(TransferTest, StopRacingAWorkerThatEndsByItself)
{
    // An empty file lets an XMODEM download succeed right after "C", so the worker ends by itself
    // in every round.
    const std::string path = MakeFile("empty.bin", 0);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Each round but the first starts from the port the previous round disconnected; in the
        // first the session is already connected and Connect still returns 1.
        ASSERT_EQ(session.Connect(), 1);
        const std::size_t before = target.messages.size();
        ASSERT_EQ(session.StartDownload(path.c_str(), PROTOCOL_XMODEM), 1);
        pty.Send("C");
        ASSERT_TRUE(PumpUntil([&] { return target.messages.size() > before && EndedWith(UM_SEND_PROGRESS); },
                              "the worker's last message"));
        // The round % 8 yields shift the stop a little in time against the worker's end, to meet
        // both orders.
        for (int spin = 0; spin < round % 8; ++spin)
            std::this_thread::yield();
        // Rounds 0, 3, 6 and so on skip the stop, so Disconnect alone must deal with a worker that
        // has ended or is ending.
        if (round % 3 != 0) {
            EXPECT_EQ(session.StopDownload(), 1);
        }
        EXPECT_EQ(session.Disconnect(), 1);

        ExpectIdle();
        EXPECT_EQ(session.m_hRecvThread.load(), nullptr);
        EXPECT_EQ(session.m_bReceiving.load(), 0);
        EXPECT_EQ(session.m_pPort->m_bOpen, 0);
        Params results;
        // Only this round's messages count, from index `before` on.
        for (std::size_t i = before; i < target.messages.size(); ++i) {
            if (target.messages[i].msg == UM_TRANSFER_RESULT)
                results.emplace_back(target.messages[i].wParam, target.messages[i].lParam);
        }
        // Exactly one result per round, and success even when a stop came afterwards.
        EXPECT_EQ(results, (Params{{RESULT_SUCCESS, 0}}));
    }
}

// A transfer left running when its session is destroyed.
struct Destruction {
    const char* name;
    bool upload;
    int protocol;
};

void PrintTo(const Destruction& c, std::ostream* os)
{
    *os << c.name;
}

// Built on SerialTest, so each test owns its session and can destroy it while the transfer runs.
class DestructionTest : public SerialTest, public testing::WithParamInterface<Destruction> {};

TEST_P(DestructionTest, StopsTheTransferTheReceiverAndClosesThePort)
{
    const Destruction& c = GetParam();
    home.WriteFile("file.bin", std::string(3000, 'z'));
    const std::string path = home.Path("file.bin");
    // The target must still exist when the session is reset below, since the destruction sends it
    // messages.
    RecordingTarget target;
    auto session = std::make_unique<CCommSession>(&target);
    session->m_pPort->SetPort(1);
    ASSERT_EQ(session->Connect(), 1);
    const int started = c.upload ? session->StartUpload(path.c_str(), c.protocol)
                                 : session->StartDownload(path.c_str(), c.protocol);
    ASSERT_EQ(started, 1);

    // Destroys the session with the worker still running, before the box has sent anything.
    session.reset();

    const UINT progress = c.upload ? UM_RECEIVE_PROGRESS : UM_SEND_PROGRESS;
    ASSERT_FALSE(target.Of(progress).empty());
    // The worker's closing progress (0, 0) and RESULT_STOPPED were sent during the destruction.
    EXPECT_EQ(target.Of(progress).back(), (std::pair<WPARAM, LPARAM>{0, 0}));
    ASSERT_FALSE(target.Of(UM_TRANSFER_RESULT).empty());
    EXPECT_EQ(target.Of(UM_TRANSFER_RESULT).back(),
              (std::pair<WPARAM, LPARAM>{RESULT_STOPPED, 0}));
    EXPECT_FALSE(ProcessHasOpen(path));
    // The device is free again, and nothing of the old session reads from it any more.
    CCommPort port;
    port.SetPort(1);
    // A new port opens COM1, and the 5 bytes sent afterwards stay queued, so no thread of the old
    // session reads them.
    ASSERT_EQ(port.Open(), 1);
    pty.Send("after");
    PumpUntil([&] { return QueuedBytes(port) == 5; }, "bytes left for the new opener");
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, DestructionTest,
    testing::Values(Destruction{"XmodemUpload", true, PROTOCOL_XMODEM},
                    Destruction{"YmodemUpload", true, PROTOCOL_YMODEM},
                    Destruction{"XmodemDownload", false, PROTOCOL_XMODEM},
                    Destruction{"YmodemDownload", false, PROTOCOL_YMODEM}),
    [](const testing::TestParamInfo<Destruction>& info) { return std::string(info.param.name); });

// A transfer during which the pty hangs up.
struct LostDevice {
    const char* name;
    bool upload;
    int protocol;
    bool afterFirstBlock;   // a download whose first block is out when the line goes
    bool endsByItself;      // else it waits for a header until cancelled
};

void PrintTo(const LostDevice& c, std::ostream* os)
{
    *os << c.name;
}

class LostDeviceTest : public TransferTest, public testing::WithParamInterface<LostDevice> {};

// Only the YMODEM upload waits for a header until cancelled; the others end by themselves once
// reads and writes fail.
INSTANTIATE_TEST_SUITE_P(
    Transfers, LostDeviceTest,
    testing::Values(LostDevice{"XmodemUpload", true, PROTOCOL_XMODEM, false, true},
                    LostDevice{"YmodemUpload", true, PROTOCOL_YMODEM, false, false},
                    LostDevice{"XmodemDownload", false, PROTOCOL_XMODEM, false, true},
                    LostDevice{"XmodemDownloadMidFile", false, PROTOCOL_XMODEM, true, true},
                    LostDevice{"YmodemDownload", false, PROTOCOL_YMODEM, false, true}),
    [](const testing::TestParamInfo<LostDevice>& info) { return std::string(info.param.name); });

// The adapter vanishes during a transfer: every read and write fails at once, the worker ends
// by itself with its result (or, waiting for a header, on Cancel), and the session
// disconnects without waiting on the dead line.
TEST_P(LostDeviceTest, WorkerEndsByItselfAndTheSessionDisconnects)
{
    const LostDevice& c = GetParam();
    const std::string path = MakeFile("file.bin", 3000);
    const int started = c.upload ? session.StartUpload(path.c_str(), c.protocol)
                                 : session.StartDownload(path.c_str(), c.protocol);
    ASSERT_EQ(started, 1);
    // The mid-file case lets the first 1029-byte block go out before the hang-up.
    if (c.afterFirstBlock) {
        pty.Send("C");
        ASSERT_EQ(pty.Receive(3 + 1024 + 2, std::chrono::seconds(10)).size(), 1029u);
    }
    pty.HangUp();
    if (!c.endsByItself) {
        // StopUpload ends the YMODEM upload, which otherwise keeps waiting for a header.
        EXPECT_EQ(session.StopUpload(), 1);
    }
    // Uploads report UM_RECEIVE_PROGRESS, downloads UM_SEND_PROGRESS.
    const UINT progress = c.upload ? UM_RECEIVE_PROGRESS : UM_SEND_PROGRESS;
    // The Y-Modem upload worker reports UM_UPLOAD_SAVED after its progress message.
    ASSERT_TRUE(PumpUntil([&] { return !target.Of(progress).empty() &&
                                       target.Of(progress).back() == std::pair<WPARAM, LPARAM>{0, 0}; },
                          "the worker's end"));
    // The worker's end starts the receive thread again, even on a dead line.
    ASSERT_TRUE(PumpUntil([&] { return session.m_bReceiving.load() == 1; }, "the restarted receiver"));
    ASSERT_FALSE(target.Of(UM_TRANSFER_RESULT).empty());
    // Any result but RESULT_SUCCESS passes; which failure depends on where the line went.
    EXPECT_NE(target.Of(UM_TRANSFER_RESULT).back().first, WPARAM{RESULT_SUCCESS});
    // Disconnect must return although the receive thread waits on a hung-up line.
    EXPECT_EQ(session.Disconnect(), 1);
    ExpectIdle();
    EXPECT_EQ(session.m_hRecvThread.load(), nullptr);
    EXPECT_EQ(session.m_pPort->m_bOpen, 0);
    EXPECT_FALSE(ProcessHasOpen(path));
}
