#include "platform/Thread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

// What the handles and the running thread share; it lives until the last of them lets go.
struct ThreadState {
    ThreadProc proc;
    void* param;
    std::mutex mutex;
    bool resumed = false;
    // Read without the lock: a waiter tests it while holding its own queue's lock, which the
    // watchers take while this one is held.
    std::atomic<bool> running{false};
    EndWatcherId nextWatcher = 1;
    std::vector<std::pair<EndWatcherId, std::function<void()>>> watchers;
};

void RunThread(const std::shared_ptr<ThreadState>& state)
{
    state->proc(state->param);
    // Watchers run under the lock so that a remover waits for a call in progress.
    std::lock_guard lock(state->mutex);
    state->running = false;
    for (auto& watcher : state->watchers)
        watcher.second();
    state->watchers.clear();
}

}  // namespace

struct ThreadObject {
    std::shared_ptr<ThreadState> state;
};

HTHREAD CreateThreadSuspended(ThreadProc proc, void* param)
{
    if (proc == nullptr)
        return nullptr;
    auto state = std::make_shared<ThreadState>();
    state->proc = proc;
    state->param = param;
    // Room for the waits that watch the thread's end (the window and a stopper at most), made
    // with the thread, so that whether a wait finds it still running allocates nothing.
    state->watchers.reserve(2);
    return new (std::nothrow) ThreadObject{std::move(state)};
}

bool ResumeThread(HTHREAD thread)
{
    if (thread == nullptr)
        return false;
    const auto& state = thread->state;
    std::lock_guard lock(state->mutex);
    if (state->resumed)
        return false;
    try {
        std::thread(RunThread, state).detach();
    } catch (const std::system_error&) {
        return false;   // out of threads: it stays never started, and so counts as ended
    }
    state->resumed = true;
    state->running = true;
    return true;
}

HTHREAD DuplicateThreadHandle(HTHREAD thread)
{
    if (thread == nullptr)
        return nullptr;
    return new (std::nothrow) ThreadObject{thread->state};
}

bool IsThreadEnded(HTHREAD thread)
{
    return thread == nullptr || !thread->state->running;
}

void CloseThreadHandle(HTHREAD thread)
{
    delete thread;
}

EndWatcherId AddEndWatcher(HTHREAD thread, std::function<void()> onEnd)
{
    if (thread != nullptr) {
        auto& state = *thread->state;
        std::lock_guard lock(state.mutex);
        if (state.running) {
            const EndWatcherId id = state.nextWatcher++;
            state.watchers.emplace_back(id, std::move(onEnd));
            return id;
        }
    }
    onEnd();
    return 0;
}

void RemoveEndWatcher(HTHREAD thread, EndWatcherId id)
{
    if (thread == nullptr || id == 0)
        return;
    auto& state = *thread->state;
    std::lock_guard lock(state.mutex);
    std::erase_if(state.watchers, [id](const auto& watcher) { return watcher.first == id; });
}

}  // namespace platform
