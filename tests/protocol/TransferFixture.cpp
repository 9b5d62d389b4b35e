/*
 * Implements the worker-test harness. The recorder stores the messages a transfer worker sends,
 * the Box reads and writes the pty master for a script, and the builders produce the frames the
 * box sends or expects. Run ties them together: after a Start call launches the worker, the script
 * runs on its own thread while the test thread pumps messages until the worker ends, so each
 * message reaches the recorder on the test thread. Afterwards the session's file, run flag and
 * thread handles are checked.
 */
#include "tests/protocol/TransferFixture.h"

#include "platform/Clock.h"
#include "platform/Thread.h"
#include "protocol/Crc16.h"
#include "protocol/Messages.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

using namespace std::chrono_literals;

// Lets gtest print a mismatched Message: msg and wParam in hex, lParam in decimal.
void PrintTo(const Message& message, std::ostream* out)
{
    char text[64];
    std::snprintf(text, sizeof text, "{0x%X, 0x%lX, %ld}", message.msg,
                  static_cast<unsigned long>(message.wParam), static_cast<long>(message.lParam));
    *out << text;
}

// Progress messages carry done in wParam and total in lParam. Results and the saved code carry
// their code in wParam.
Message Result(std::uint16_t code) { return {UM_TRANSFER_RESULT, code, 0}; }
Message SendProgress(std::uint32_t done, std::uint32_t total) { return {UM_SEND_PROGRESS, done, total}; }
Message ReceiveProgress(std::uint32_t done, std::uint32_t total) { return {UM_RECEIVE_PROGRESS, done, total}; }
Message WaitNotice() { return {UM_WAIT_NOTICE, 0, 0}; }
Message UploadFileName() { return {UM_UPLOAD_FILENAME, 0, 0}; }
Message UploadSaved(std::uint16_t code) { return {UM_UPLOAD_SAVED, code, 0}; }

LRESULT MessageRecorder::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != UM_COMM_RECEIVED) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back({msg, wParam, lParam});
    }
    // The hook runs after the lock is released. StopDuring's hook spins until the worker stops,
    // and holding the mutex then would block Messages() on the box's thread.
    if (m_hook && msg != UM_COMM_RECEIVED)
        m_hook({msg, wParam, lParam});
    return 0;
}

std::vector<Message> MessageRecorder::Messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

void MessageRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
}

bool MessageRecorder::WaitForCount(std::size_t count) const
{
    // Polls every millisecond. A false return means fewer than count messages were handled within
    // 10 s.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (Messages().size() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void Box::Send(const Bytes& bytes)
{
    m_pty.Send(bytes);
}

void Box::Send(unsigned char byte)
{
    m_pty.Send(Bytes{byte});
}

Bytes Box::Read(std::size_t count)
{
    // Returns fewer than count bytes if the rest does not arrive within 10 s.
    return m_pty.Receive(count, 10s);
}

void Box::Expect(const Bytes& expected, const std::string& what)
{
    // Comparing hex strings shows both byte sequences in a failure. A short read shows up as a
    // shorter string.
    EXPECT_EQ(Hex(Read(expected.size())), Hex(expected)) << what;
}

Bytes Box::ReadUntilQuiet(int quietMs)
{
    return m_pty.ReceiveUntilQuiet(std::chrono::milliseconds(quietMs));
}

Bytes Pattern(std::size_t size, unsigned seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 7 + i / 251 + seed * 13) & 0xFF);
    return bytes;
}

Bytes Slice(const Bytes& data, std::size_t offset, std::size_t length)
{
    // Starting from 0x1A fills whatever lies past the end of data, including a whole block whose
    // offset is beyond it.
    Bytes block(length, 0x1A);
    for (std::size_t i = 0; i < length && offset + i < data.size(); ++i)
        block[i] = data[offset + i];
    return block;
}

Bytes Frame(std::uint32_t number, const Bytes& data, Check check)
{
    const unsigned char low = static_cast<unsigned char>(number & 0xFF);
    // Only a block of exactly 1024 bytes gets start byte 0x02; any other length gets 0x01. Only
    // the low byte of the number is kept, so block 256 goes out as 0x00 and 0xFF.
    Bytes frame{static_cast<unsigned char>(data.size() == 1024 ? 0x02 : 0x01), low,
                static_cast<unsigned char>(255 - low)};
    frame.insert(frame.end(), data.begin(), data.end());
    if (check == Check::Checksum) {
        unsigned sum = 0;
        for (unsigned char b : data)
            sum += b;
        // The checksum is the sum of the data bytes modulo 256.
        frame.push_back(static_cast<unsigned char>(sum & 0xFF));
    } else {
        const std::uint16_t crc = Crc16Block(data.data(), static_cast<std::uint16_t>(data.size()));
        // The CRC goes out high byte first.
        frame.push_back(static_cast<unsigned char>(crc >> 8));
        frame.push_back(static_cast<unsigned char>(crc & 0xFF));
    }
    return frame;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string Hex(const Bytes& bytes)
{
    std::string text;
    char pair[4];
    for (unsigned char b : bytes) {
        // Each byte takes three characters plus the terminating NUL, which fits in pair. An empty
        // input gives "", which the tests read as nothing sent.
        std::snprintf(pair, sizeof pair, "%02X ", b);
        text += pair;
    }
    return text;
}

std::vector<BlockSpan> BlocksOf(std::size_t size)
{
    std::vector<BlockSpan> blocks;
    std::size_t offset = 0;
    // Full 1024-byte blocks come first, then 128-byte blocks for the rest. 1025 bytes give one of
    // each, the second carrying one real byte; 0 bytes give none.
    for (; offset + 1024 <= size; offset += 1024)
        blocks.push_back({offset, 1024});
    for (; offset < size; offset += 128)
        blocks.push_back({offset, 128});
    return blocks;
}

void TransferTest::SetUp()
{
    // An ASSERT failure in SetUp skips the test body.
    ASSERT_EQ(session.LoadSettings("Serial.ini"), 1);
    ASSERT_EQ(session.Connect(), 1);
}

void TransferTest::TearDown()
{
    // Tests speed up the clock with SetClockSpeed; resetting it here keeps that speed out of the
    // next test.
    platform::SetClockSpeed(1);
}

std::string TransferTest::MakeFile(const std::string& name, const Bytes& content) const
{
    home.WriteFile(name, std::string(content.begin(), content.end()));
    return home.Path(name);
}

Bytes TransferTest::FileBytes(const std::string& path) const
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

FullDisk::FullDisk()
{
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_saved), 0);
    // SIGXFSZ is ignored before the limit drops, so a write past the limit fails with EFBIG
    // instead of ending the test process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    EXPECT_EQ(sigaction(SIGXFSZ, &ignore, &m_savedAction), 0);
    rlimit none = m_saved;
    // Only the soft limit is lowered, so the destructor can raise it back to the saved value.
    none.rlim_cur = 0;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
}

FullDisk::~FullDisk()
{
    // Restored in reverse order: the file-size limit first, then the signal's old action.
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &m_saved), 0);
    EXPECT_EQ(sigaction(SIGXFSZ, &m_savedAction, nullptr), 0);
}

void TransferTest::RunDownload(const std::string& path, int protocol,
                               const std::function<void(Box&)>& script)
{
    // ASSERT returns from this function, so a failed start never runs the script or waits on a
    // worker.
    ASSERT_EQ(session.StartDownload(path.c_str(), protocol), 1);
    Run(true, script);
}

void TransferTest::RunUpload(const std::string& path, int protocol,
                             const std::function<void(Box&)>& script)
{
    ASSERT_EQ(session.StartUpload(path.c_str(), protocol), 1);
    Run(false, script);
}

void TransferTest::StopDuring(UINT msg, std::function<void()> first)
{
    // held makes the hook act only on the first matching message. msg and first are captured by
    // value because the hook outlives this call.
    recorder.OnMessage([this, msg, first, held = false](const Message& message) mutable {
        if (held || message.msg != msg)
            return;
        held = true;
        if (first)
            first();
        // A set download thread handle marks a download; otherwise the hook stops the upload.
        const bool download = session.m_hDownloadThread.load() != nullptr;
        const std::atomic<int>& flag = download ? session.m_bDownloading : session.m_bUploading;
        // The stop runs on a thread of its own because this hook, and with it the worker's
        // message, waits below until the run flag clears. Run joins this thread.
        m_stopper = std::thread([this, download] {
            EXPECT_EQ(download ? session.StopDownload() : session.StopUpload(), 1);
        });
        while (flag != 0)
            std::this_thread::yield();
    });
}

void TransferTest::Run(bool download, const std::function<void(Box&)>& script)
{
    auto& handle = download ? session.m_hDownloadThread : session.m_hUploadThread;
    auto& flag = download ? session.m_bDownloading : session.m_bUploading;
    // The worker cannot end before its result message has been handled here, so its handle
    // is still open now.
    platform::HTHREAD worker = platform::DuplicateThreadHandle(handle.load());
    ASSERT_NE(worker, nullptr);
    // The script is captured by reference; it stays valid because box is joined before Run
    // returns.
    std::thread box([&] {
        Box peer(pty, m_cancel);
        script(peer);
    });
    bool stopped = false;
    // Pumping here is what hands the worker's messages to the recorder. A cancel the box requests
    // is carried out at most once, however long the worker then takes to end.
    while (!platform::WaitThreadStep(worker, 10)) {
        platform::PumpMessages();
        if (m_cancel && !stopped) {
            stopped = true;
            EXPECT_EQ(download ? session.StopDownload() : session.StopUpload(), 1);
        }
    }
    // One more pump handles messages posted just before the worker ended.
    platform::PumpMessages();
    box.join();
    if (m_stopper.joinable())
        m_stopper.join();
    // The duplicate is closed only after the wait, since it is the handle the loop waited on.
    platform::CloseThreadHandle(worker);

    // Every way out closes the file, clears the flag, releases the handle and restarts the
    // receive thread.
    EXPECT_EQ(session.m_hFile, nullptr);
    EXPECT_EQ(flag.load(), 0);
    EXPECT_EQ(handle.load(), nullptr);
    EXPECT_NE(session.m_hRecvThread.load(), nullptr);
}
