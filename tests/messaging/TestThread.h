// A platform thread running a function. Waiting for it goes through the same loop as the
// session's WaitThread, so messages it sends to the waiting thread are handled meanwhile.
#pragma once

#include "platform/Thread.h"

#include <functional>

class TestThread {
public:
    enum class Start { Now, Suspended };

    explicit TestThread(std::function<void()> body, Start start = Start::Now);
    // Waits for a started thread, so that no test leaves one running behind it.
    ~TestThread();
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    bool Resume();
    // WaitThreadStep in steps of `stepMs`, pumping messages between them; returns the number
    // of steps that ended without the thread's end.
    unsigned Wait(unsigned stepMs = 10);
    platform::HTHREAD handle() const { return m_handle; }

private:
    static unsigned Run(void* self);

    std::function<void()> m_body;
    platform::HTHREAD m_handle;
};

// The session's WaitThread loop, without the port.
unsigned WaitThreadPumping(platform::HTHREAD thread, unsigned stepMs);
