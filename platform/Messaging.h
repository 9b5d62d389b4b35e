// Synchronous messages between threads, in the manner of SendMessage: the handler runs on
// the thread that owns the target and the sender waits until it returns.
#pragma once

#include "platform/Thread.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

struct MessageQueue;

// Receives messages on the thread that created it.
class MessageTarget {
public:
    MessageTarget();
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

private:
    friend LRESULT SendMessage(MessageTarget*, UINT, WPARAM, LPARAM);
    std::shared_ptr<MessageQueue> m_queue;
    std::uint64_t m_serial;   // tells this target from a later one at the same address
};

using HWND = MessageTarget*;

// Runs the target's handler on its owner thread and returns its result. Called on the owner
// thread it calls the handler directly. Returns 0 without a handler call when `target` is
// null, is not a live target (destroyed already, or never one) or is destroyed before its
// thread handles the message.
LRESULT SendMessage(HWND target, UINT msg, WPARAM wParam, LPARAM lParam);

// Handles every message sent to this thread's targets that is waiting now.
void HandleSentMessages();

// What a waiting thread does between two looks: HandleSentMessages, then the thread's wait
// hook (the GUI thread uses it to let its toolkit run events other than user input).
void PumpMessages();

// Waits up to `ms` of platform time and returns early when the thread ends or a message is
// sent to this thread. True when `thread` has ended.
bool WaitThreadStep(HTHREAD thread, unsigned ms);

// Hooks of the calling thread. The wake hook is called from a sending thread right after it
// queued a message for this thread (a toolkit event loop uses it to call HandleSentMessages).
void SetWaitHook(std::function<void()> hook);
void SetWakeHook(std::function<void()> hook);

// True while the calling thread runs the handler of a message that another thread sent and
// is blocked on. Waiting for that sender from here would never end.
bool IsHandlingSentMessage();

// Marks the calling thread as waiting for another thread (scopes nest). A window holds its
// timers meanwhile; when the outermost scope ends, the thread's wait-end hook runs.
class ThreadWaitScope {
public:
    ThreadWaitScope();
    ~ThreadWaitScope();
    ThreadWaitScope(const ThreadWaitScope&) = delete;
    ThreadWaitScope& operator=(const ThreadWaitScope&) = delete;
};

bool IsWaitingForThread();
void SetWaitEndHook(std::function<void()> hook);

}  // namespace platform
