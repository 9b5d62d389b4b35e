// Synchronous messages between threads, in the manner of SendMessage: the handler runs on
// the thread that owns the target and the sender waits until it returns.
#pragma once

#include "platform/Thread.h"
#include "platform/WinTypes.h"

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
};

using HWND = MessageTarget*;

// Runs the target's handler on its owner thread and returns its result. Called on the owner
// thread it calls the handler directly. Returns 0 without a handler call when `target` is
// null or is destroyed before its thread handles the message.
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

}  // namespace platform
