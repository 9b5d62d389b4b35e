// Threads created suspended and started later, with handles that can be closed while the
// thread still runs (a worker closes its own handle when it ends by itself).
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

struct ThreadObject;
using HTHREAD = ThreadObject*;
using ThreadProc = unsigned (*)(void* param);

// nullptr when the thread cannot be created. The thread does not run before ResumeThread.
HTHREAD CreateThreadSuspended(ThreadProc proc, void* param);
// Starts the thread; false when it was started before or cannot be started.
bool ResumeThread(HTHREAD thread);

// A second handle to the same thread, closed on its own.
HTHREAD DuplicateThreadHandle(HTHREAD thread);

// True once the thread procedure has returned (a never-started thread counts as ended).
bool IsThreadEnded(HTHREAD thread);

// Releases the handle only; the thread itself runs on until its procedure returns.
void CloseThreadHandle(HTHREAD thread);

// Calls `onEnd` on the ending thread right after its procedure returns, or at once on the
// calling thread when it has ended already. RemoveEndWatcher returns only once the call is
// over or can no longer happen, so `onEnd` may refer to things the remover owns.
using EndWatcherId = std::uint64_t;
EndWatcherId AddEndWatcher(HTHREAD thread, std::function<void()> onEnd);
void RemoveEndWatcher(HTHREAD thread, EndWatcherId id);

}  // namespace platform
