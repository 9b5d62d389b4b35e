// Threads created suspended and started later, with handles that can be closed while the
// thread still runs (a worker closes its own handle when it ends by itself).
#pragma once

namespace platform {

struct ThreadObject;
using HTHREAD = ThreadObject*;
using ThreadProc = unsigned (*)(void* param);

// nullptr when the thread cannot be created. The thread does not run before ResumeThread.
HTHREAD CreateThreadSuspended(ThreadProc proc, void* param);
bool ResumeThread(HTHREAD thread);

// A second handle to the same thread, closed on its own.
HTHREAD DuplicateThreadHandle(HTHREAD thread);

// True once the thread procedure has returned (a never-started thread counts as ended).
bool IsThreadEnded(HTHREAD thread);

// Releases the handle only; the thread itself runs on until its procedure returns.
void CloseThreadHandle(HTHREAD thread);

}  // namespace platform
