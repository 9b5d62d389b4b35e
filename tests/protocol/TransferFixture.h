// What the worker tests share: a session on COM1 mapped to a pty, a scripted box on the pty
// master running on a thread of its own, a recorder of the worker's messages, and block
// builders for the bytes the box sends or expects.
#pragma once

#include "platform/Messaging.h"
#include "serial/CommSession.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

using Bytes = std::vector<unsigned char>;

struct Message {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Message&) const = default;
};
void PrintTo(const Message& message, std::ostream* out);

Message Result(std::uint16_t code);
Message SendProgress(std::uint32_t done, std::uint32_t total);
Message ReceiveProgress(std::uint32_t done, std::uint32_t total);
Message WaitNotice();
Message UploadFileName();
Message UploadSaved(std::uint16_t code);

// Records the transfer messages (not the receive thread's UM_COMM_RECEIVED). Handles them on
// the test thread; the box's thread may look at them.
class MessageRecorder final : public platform::MessageTarget {
public:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    std::vector<Message> Messages() const;
    void Clear();
    // Waits (at most 10 s) until `count` messages have been handled.
    bool WaitForCount(std::size_t count) const;
    // Runs `hook` inside the handling of every later message, after it is recorded.
    void OnMessage(std::function<void(const Message&)> hook) { m_hook = std::move(hook); }

private:
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
    std::function<void(const Message&)> m_hook;
};

// The set-top box's side of the line, driven by a test script.
class Box {
public:
    Box(PtyPair& pty, std::atomic<bool>& cancel) : m_pty(pty), m_cancel(cancel) {}

    void Send(const Bytes& bytes);
    void Send(unsigned char byte);
    // Up to `count` bytes, waiting at most 10 s.
    Bytes Read(std::size_t count);
    // Reads as many bytes as `expected` holds and checks them.
    void Expect(const Bytes& expected, const std::string& what);
    // Whatever the PC sends until it has been silent for `quietMs`.
    Bytes ReadUntilQuiet(int quietMs = 300);
    // Asks the test thread to cancel the transfer, as the Cancel button does.
    void RequestCancel() { m_cancel = true; }

private:
    PtyPair& m_pty;
    std::atomic<bool>& m_cancel;
};

enum class Check { Crc, Checksum };

// Deterministic file content that holds every byte value, control bytes included.
Bytes Pattern(std::size_t size, unsigned seed = 0);
// `length` bytes of `data` from `offset`, padded with 0x1A beyond its end.
Bytes Slice(const Bytes& data, std::size_t offset, std::size_t length);
// Start byte (SOH for 128, STX for 1024 data bytes), number, complement, data, check.
Bytes Frame(std::uint32_t number, const Bytes& data, Check check = Check::Crc);
Bytes Cat(std::initializer_list<Bytes> parts);
std::string Hex(const Bytes& bytes);

// The blocks a download cuts a file of `size` bytes into: offset and length of each.
struct BlockSpan {
    std::size_t offset;
    std::size_t length;
};
std::vector<BlockSpan> BlocksOf(std::size_t size);

// While it lives, writes that would make a regular file larger fail (EFBIG), as on a full disk:
// a file-size limit of 0 bytes, with the signal that comes with it ignored.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_saved{};
    struct sigaction m_savedAction {};
};

class TransferTest : public testing::Test {
protected:
    TransferTest() { home.MapCom(1, pty.slavePath()); }
    void SetUp() override;
    void TearDown() override;

    std::string MakeFile(const std::string& name, const Bytes& content) const;
    Bytes FileBytes(const std::string& path) const;

    // Starts the transfer, runs `script` as the box on a thread of its own and handles the
    // worker's messages until the worker has ended. A cancel the box requests is carried
    // out on this thread with StopDownload or StopUpload, as the main window does.
    void RunDownload(const std::string& path, int protocol, const std::function<void(Box&)>& script);
    void RunUpload(const std::string& path, int protocol, const std::function<void(Box&)>& script);
    // The first `msg` the worker sends is held until another thread has stopped the
    // transfer, as when the window handles a Cancel before that message: the worker finds
    // its run flag cleared the moment the message returns. `first` runs just before the stop.
    void StopDuring(UINT msg, std::function<void()> first = {});

    TestHome home;
    PtyPair pty;
    MessageRecorder recorder;
    CCommSession session{&recorder};

private:
    void Run(bool download, const std::function<void(Box&)>& script);

    std::atomic<bool> m_cancel{false};
    std::thread m_stopper;
};
