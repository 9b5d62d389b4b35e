#include "platform/LockCleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

// A slot belongs to the process whose pid it holds: a forked child inherits its parent's
// slots but must never remove the parent's files.
struct Slot {
    std::atomic<pid_t> owner{0};
    char path[PATH_MAX];
};

constexpr int SLOT_COUNT = 8;
constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
                                 SIGTERM, SIGINT, SIGHUP, SIGQUIT};

Slot g_slots[SLOT_COUNT];
std::mutex g_slotLock;
std::once_flag g_handlersInstalled;

bool IsFault(int sig)
{
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
}

// Only async-signal-safe calls from here on.
void RemoveHeldLocks()
{
    const pid_t self = getpid();
    for (Slot& slot : g_slots) {
        if (slot.owner.load(std::memory_order_acquire) == self)
            unlink(slot.path);
    }
}

void OnFatalSignal(int sig, siginfo_t* info, void*)
{
    RemoveHeldLocks();
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(sig, &byDefault, nullptr);
    // A real fault happens again when the instruction is retried and then ends the process by
    // default; anything sent is raised again and delivered once this handler returns.
    if (!(IsFault(sig) && info != nullptr && info->si_code > 0))
        raise(sig);
}

void InstallHandlers()
{
    for (int sig : FATAL_SIGNALS) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0
            || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction ours {};
        ours.sa_sigaction = &OnFatalSignal;
        ours.sa_flags = SA_SIGINFO;
        sigemptyset(&ours.sa_mask);
        // Without the handler the lock is only left for the next opener to find stale.
        sigaction(sig, &ours, nullptr);
    }
}

Slot* FindSlot(const std::string& path, pid_t owner)
{
    for (Slot& slot : g_slots) {
        if (slot.owner.load(std::memory_order_relaxed) == owner && path == slot.path)
            return &slot;
    }
    return nullptr;
}

}  // namespace

void RegisterHeldLock(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return;
    std::call_once(g_handlersInstalled, InstallHandlers);
    const pid_t self = getpid();
    std::lock_guard<std::mutex> lock(g_slotLock);
    for (Slot& slot : g_slots) {
        if (slot.owner.load(std::memory_order_relaxed) == self)
            continue;
        slot.owner.store(0, std::memory_order_relaxed);
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.owner.store(self, std::memory_order_release);
        return;
    }
}

void UnregisterHeldLock(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_slotLock);
    if (Slot* slot = FindSlot(path, getpid()))
        slot->owner.store(0, std::memory_order_release);
}

bool IsHeldLock(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_slotLock);
    return FindSlot(path, getpid()) != nullptr;
}

}  // namespace platform
