#include "platform/qt/QtMessagePump.h"

#include "platform/Messaging.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QtDebug>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

// What the wake hook reaches from sending threads. A sender that took the hook just before
// the pump removed it may still signal, so the descriptor lives until the last user is gone.
struct QtMessagePump::Shared {
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // One pending signal is enough: the handling call takes every message waiting then.
    std::atomic<bool> signalled{false};

    Shared() = default;
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    ~Shared()
    {
        if (fd >= 0)
            close(fd);
    }

    void Signal()
    {
        if (signalled.exchange(true))
            return;
        while (eventfd_write(fd, 1) != 0) {
            if (errno != EINTR) {
                // Only a counter overflow fails here; allow the next send to try again.
                signalled = false;
                return;
            }
        }
    }

    void HandleSignal()
    {
        eventfd_t count = 0;
        // EAGAIN: a signal already taken by an earlier read; the messages are handled anyway.
        while (eventfd_read(fd, &count) != 0 && errno == EINTR) {
        }
        signalled = false;
        platform::HandleSentMessages();
    }
};

namespace {

// A waiting window repaints, but takes no input and fires no timer: a timer's handler could
// reconnect the port or open a dialog in the middle of the stop that is being waited for.
// Both are delivered once the wait is over.
void RunPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::X11ExcludeTimers);
}

}  // namespace

QtMessagePump::QtMessagePump() : m_shared(std::make_shared<Shared>())
{
    platform::SetWaitHook(RunPendingEvents);
    if (m_shared->fd < 0) {
        qWarning("QtMessagePump: eventfd failed: %s", std::strerror(errno));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_shared->fd, QSocketNotifier::Read);
    Shared* shared = m_shared.get();
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [shared] { shared->HandleSignal(); });
    platform::SetWakeHook([shared = m_shared] { shared->Signal(); });
}

QtMessagePump::~QtMessagePump()
{
    platform::SetWaitHook(nullptr);
    platform::SetWakeHook(nullptr);
}
