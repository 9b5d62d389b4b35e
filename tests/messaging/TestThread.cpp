/*
 * Runs a function on a platform thread and waits for it by alternating WaitThreadStep with
 * PumpMessages, so messages the thread sends to the waiter are handled during the wait; the
 * destructor waits before closing the handle.
 */
#include "tests/messaging/TestThread.h"

#include "platform/Messaging.h"

#include <utility>

unsigned WaitThreadPumping(platform::HTHREAD thread, unsigned stepMs)
{
    unsigned steps = 0;
    while (!platform::WaitThreadStep(thread, stepMs)) {
        platform::PumpMessages();
        ++steps;
    }
    return steps;
}

TestThread::TestThread(std::function<void()> body, Start start)
    : m_body(std::move(body)), m_handle(platform::CreateThreadSuspended(Run, this))
{
    if (start == Start::Now)
        Resume();
}

TestThread::~TestThread()
{
    Wait();
    platform::CloseThreadHandle(m_handle);
}

bool TestThread::Resume()
{
    return platform::ResumeThread(m_handle);
}

unsigned TestThread::Wait(unsigned stepMs)
{
    return WaitThreadPumping(m_handle, stepMs);
}

unsigned TestThread::Run(void* self)
{
    static_cast<TestThread*>(self)->m_body();
    return 0;
}
