// Makes the calling thread's Qt event loop handle the messages sent to its targets: a send
// wakes the loop (through an event descriptor it watches) to call HandleSentMessages, and
// every WaitThread step also runs the loop's pending events other than user input and timers
// (clicks, keys and timers wait until the wait is over). Construct and destroy it on that thread, while its
// QCoreApplication exists.
#pragma once

#include <memory>

class QSocketNotifier;

class QtMessagePump {
public:
    QtMessagePump();
    ~QtMessagePump();
    QtMessagePump(const QtMessagePump&) = delete;
    QtMessagePump& operator=(const QtMessagePump&) = delete;

    // False when no wake-up descriptor could be made: sends are then handled only while
    // the thread waits in a WaitThread loop, not by its idle event loop.
    bool IsInstalled() const { return m_notifier != nullptr; }

private:
    struct Shared;

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
