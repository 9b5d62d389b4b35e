#include "platform/Messaging.h"

#include "platform/Clock.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

using Hook = std::shared_ptr<const std::function<void()>>;

// A message on its way; it lives on the sender's stack until `done` is set.
struct PendingMessage {
    MessageTarget* target;
    std::uint64_t targetSerial;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<MessageQueue> replyQueue;   // the sender's own queue, where it waits
    LRESULT result = 0;                         // guarded by replyQueue->mutex
    bool done = false;                          // guarded by replyQueue->mutex
    PendingMessage* next = nullptr;             // guarded by the target queue's mutex
};

// Messages waiting for one thread, linked through the messages themselves so that sending
// allocates nothing.
struct PendingList {
    PendingMessage* head = nullptr;
    PendingMessage* tail = nullptr;
    std::size_t count = 0;

    bool empty() const { return head == nullptr; }
    void PushBack(PendingMessage* message)
    {
        message->next = nullptr;
        (tail != nullptr ? tail->next : head) = message;
        tail = message;
        ++count;
    }
    PendingMessage* PopFront()
    {
        PendingMessage* message = head;
        head = message->next;
        if (head == nullptr)
            tail = nullptr;
        --count;
        return message;
    }
};

struct MessageQueue {
    std::mutex mutex;
    // Wakes the owner thread: a message arrived, a reply came, or an awaited thread ended.
    std::condition_variable changed;
    PendingList pending;
    bool closed = false;   // the owner thread has ended: nobody is left to handle messages
    Hook wakeHook;
    Hook waitHook;             // owner thread only
    bool inWaitHook = false;   // owner thread only
    int handlingDepth = 0;     // owner thread only: handlers of sent messages running now
    int waitDepth = 0;         // owner thread only: ThreadWaitScopes open now
    Hook waitEndHook;          // owner thread only
};

namespace {

// Every live target, so that a send to a destroyed one, or a message that outlived its target
// in a queue, never reaches freed memory. The serial tells a later target at the same address
// from the one a message was meant for.
struct TargetRegistry {
    std::mutex mutex;
    std::unordered_map<const MessageTarget*, std::uint64_t> live;
    std::uint64_t nextSerial = 1;
};

TargetRegistry& Targets()
{
    static TargetRegistry registry;
    return registry;
}

std::uint64_t RegisterTarget(const MessageTarget* target)
{
    TargetRegistry& registry = Targets();
    std::lock_guard lock(registry.mutex);
    const std::uint64_t serial = registry.nextSerial++;
    registry.live[target] = serial;
    return serial;
}

void UnregisterTarget(const MessageTarget* target)
{
    TargetRegistry& registry = Targets();
    std::lock_guard lock(registry.mutex);
    registry.live.erase(target);
}

bool IsLiveTarget(const MessageTarget* target, std::uint64_t serial)
{
    TargetRegistry& registry = Targets();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.live.find(target);
    return found != registry.live.end() && found->second == serial;
}

void Complete(PendingMessage& message, LRESULT result)
{
    // Once `done` is seen the sender returns and `message` is gone: keep the queue alive here.
    const auto reply = message.replyQueue;
    {
        std::lock_guard lock(reply->mutex);
        message.result = result;
        message.done = true;
    }
    reply->changed.notify_all();
}

template <typename Predicate>
void ReleaseUnhandled(MessageQueue& queue, Predicate matches)
{
    std::vector<PendingMessage*> released;
    {
        std::lock_guard lock(queue.mutex);
        PendingList kept;
        while (!queue.pending.empty()) {
            PendingMessage* message = queue.pending.PopFront();
            if (matches(*message))
                released.push_back(message);
            else
                kept.PushBack(message);
        }
        queue.pending = kept;
    }
    // No two queue locks are ever held at once, so no lock order exists to get wrong.
    for (PendingMessage* message : released)
        Complete(*message, 0);
}

void CloseQueue(MessageQueue& queue)
{
    Hook wake;
    {
        std::lock_guard lock(queue.mutex);
        queue.closed = true;
        wake = std::move(queue.wakeHook);
    }
    queue.waitHook.reset();
    queue.waitEndHook.reset();
    ReleaseUnhandled(queue, [](const PendingMessage&) { return true; });
}

// Lives as long as its thread; a target may keep the queue itself beyond that.
struct QueueHolder {
    std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
    QueueHolder() = default;
    QueueHolder(const QueueHolder&) = delete;
    QueueHolder& operator=(const QueueHolder&) = delete;
    ~QueueHolder() { CloseQueue(*queue); }
};

const std::shared_ptr<MessageQueue>& CurrentQueue()
{
    thread_local QueueHolder holder;
    return holder.queue;
}

void Notify(MessageQueue& queue)
{
    std::lock_guard lock(queue.mutex);
    queue.changed.notify_all();
}

bool Enqueue(MessageQueue& queue, PendingMessage& message)
{
    Hook wake;
    {
        std::lock_guard lock(queue.mutex);
        if (queue.closed)
            return false;
        queue.pending.PushBack(&message);
        wake = queue.wakeHook;
    }
    queue.changed.notify_all();
    if (wake)
        (*wake)();
    return true;
}

// Waits for the reply and meanwhile handles what is sent to this thread, so that two threads
// sending to each other do not block each other.
void AwaitReply(MessageQueue& self, const PendingMessage& message)
{
    std::unique_lock lock(self.mutex);
    while (!message.done) {
        if (self.pending.empty()) {
            self.changed.wait(lock);
            continue;
        }
        lock.unlock();
        HandleSentMessages();
        lock.lock();
    }
}

PendingMessage* TakeNext(MessageQueue& queue)
{
    std::lock_guard lock(queue.mutex);
    if (queue.pending.empty())
        return nullptr;
    return queue.pending.PopFront();
}

std::size_t PendingCount(MessageQueue& queue)
{
    std::lock_guard lock(queue.mutex);
    return queue.pending.count;
}

Hook MakeHook(std::function<void()> hook)
{
    if (!hook)
        return nullptr;
    return std::make_shared<const std::function<void()>>(std::move(hook));
}

}  // namespace

MessageTarget::MessageTarget() : m_queue(CurrentQueue()), m_serial(RegisterTarget(this))
{
}

MessageTarget::~MessageTarget()
{
    UnregisterTarget(this);
    ReleaseUnhandled(*m_queue, [this](const PendingMessage& m) { return m.target == this; });
}

LRESULT SendMessage(HWND target, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (target == nullptr)
        return 0;
    std::shared_ptr<MessageQueue> queue;
    std::uint64_t serial = 0;
    {
        TargetRegistry& registry = Targets();
        std::lock_guard lock(registry.mutex);
        const auto found = registry.live.find(target);
        if (found == registry.live.end())
            return 0;
        // Read only while registered: the registry lock keeps the target from going away.
        queue = target->m_queue;
        serial = found->second;
    }
    const auto& self = CurrentQueue();
    if (queue == self)
        return target->HandleMessage(msg, wParam, lParam);
    PendingMessage message{target, serial, msg, wParam, lParam, self};
    if (!Enqueue(*queue, message))
        return 0;
    AwaitReply(*self, message);
    return message.result;
}

void HandleSentMessages()
{
    MessageQueue& queue = *CurrentQueue();
    // Only what waits now: senders that keep sending must not hold this caller here forever.
    for (std::size_t count = PendingCount(queue); count > 0; --count) {
        PendingMessage* message = TakeNext(queue);
        if (message == nullptr)
            return;   // a re-entrant call or a destroyed target took the rest
        // Targets die on this thread only, so a target found live here stays so for the call.
        LRESULT result = 0;
        if (IsLiveTarget(message->target, message->targetSerial)) {
            ++queue.handlingDepth;
            result = message->target->HandleMessage(message->msg, message->wParam,
                                                    message->lParam);
            --queue.handlingDepth;
        }
        Complete(*message, result);
    }
}

void PumpMessages()
{
    HandleSentMessages();
    MessageQueue& queue = *CurrentQueue();
    if (!queue.waitHook || queue.inWaitHook)
        return;
    const Hook hook = queue.waitHook;   // the hook may replace itself
    queue.inWaitHook = true;
    (*hook)();
    queue.inWaitHook = false;
}

bool WaitThreadStep(HTHREAD thread, unsigned ms)
{
    if (IsThreadEnded(thread))
        return true;
    MessageQueue& queue = *CurrentQueue();
    const EndWatcherId watcher = AddEndWatcher(thread, [&queue] { Notify(queue); });
    {
        std::unique_lock lock(queue.mutex);
        queue.changed.wait_for(lock, ScaledDuration(ms), [&] {
            return !queue.pending.empty() || IsThreadEnded(thread);
        });
    }
    RemoveEndWatcher(thread, watcher);
    return IsThreadEnded(thread);
}

void SetWaitHook(std::function<void()> hook)
{
    CurrentQueue()->waitHook = MakeHook(std::move(hook));
}

void SetWakeHook(std::function<void()> hook)
{
    Hook replaced = MakeHook(std::move(hook));
    MessageQueue& queue = *CurrentQueue();
    std::lock_guard lock(queue.mutex);
    std::swap(queue.wakeHook, replaced);
}

bool IsHandlingSentMessage()
{
    return CurrentQueue()->handlingDepth > 0;
}

ThreadWaitScope::ThreadWaitScope()
{
    ++CurrentQueue()->waitDepth;
}

ThreadWaitScope::~ThreadWaitScope()
{
    MessageQueue& queue = *CurrentQueue();
    if (--queue.waitDepth > 0 || !queue.waitEndHook)
        return;
    const Hook hook = queue.waitEndHook;   // the hook may replace itself
    (*hook)();
}

bool IsWaitingForThread()
{
    return CurrentQueue()->waitDepth > 0;
}

void SetWaitEndHook(std::function<void()> hook)
{
    CurrentQueue()->waitEndHook = MakeHook(std::move(hook));
}

}  // namespace platform
