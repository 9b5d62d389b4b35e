// What the serial tests share: a config dir with COM1 mapped to a pty, a message target that
// records what the session sends, and waits that keep handling messages.
#pragma once

#include "platform/Messaging.h"
#include "serial/CommSession.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct RecordedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<unsigned char> bytes;   // UM_COMM_RECEIVED only: the bytes handed over
    bool zeroAfter;                     // UM_COMM_RECEIVED only: a zero byte followed them
};

// Records every message; lives on the test thread, which handles the messages.
class RecordingTarget : public platform::MessageTarget {
public:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    std::vector<RecordedMessage> messages;
    std::vector<unsigned char> ReceivedBytes() const;
    // wParam and lParam of every message `msg`, in order.
    std::vector<std::pair<WPARAM, LPARAM>> Of(UINT msg) const;
};

// Handles sent messages until `done` holds; fails the test after 30 s of real time.
bool PumpUntil(const std::function<bool()>& done, const char* what);

// Bytes waiting in the port's input queue.
unsigned QueuedBytes(const CCommPort& port);

// Whether this process has `path` open.
bool ProcessHasOpen(const std::string& path);

class SerialTest : public testing::Test {
protected:
    SerialTest() { home.MapCom(1, pty.slavePath()); }

    TestHome home;
    PtyPair pty;
};

// A session connected on COM1 with its receive thread running.
class SessionTest : public SerialTest {
protected:
    void SetUp() override
    {
        session.m_pPort->SetPort(1);
        ASSERT_EQ(session.Connect(), 1);
    }

    RecordingTarget target;
    CCommSession session{&target};
};
