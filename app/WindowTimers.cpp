/*
 * Keeps one repeating QTimer per id, created on first use and reused after that. A tick that
 * arrives while the platform reports a wait for another thread is recorded in a set instead of
 * being handled. The wait-end hook installed by the constructor then queues DeliverHeld to hand
 * those ticks on. The destructor removes the hook so it cannot call into a destroyed object.
 */
#include "app/WindowTimers.h"

#include "platform/Clock.h"
#include "platform/Messaging.h"

#include <QTimer>

#include <chrono>
#include <utility>

CWindowTimers::CWindowTimers(Handler onTimer) : m_onTimer(std::move(onTimer))
{
    // After the outermost wait: deliver what was held, from the event loop rather than from
    // inside whatever ended the wait.
    platform::SetWaitEndHook([this] {
        if (!m_held.empty())
            QMetaObject::invokeMethod(this, &CWindowTimers::DeliverHeld, Qt::QueuedConnection);
    });
}

CWindowTimers::~CWindowTimers()
{
    platform::SetWaitEndHook(nullptr);
}

void CWindowTimers::SetTimer(int id, unsigned ms)
{
    // operator[] creates an empty slot for a new id. The timeout is connected only once per id, so
    // restarting a timer never adds a second handler.
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        connect(timer.get(), &QTimer::timeout, this, [this, id] { Fire(id); });
    }
    timer->start(std::chrono::duration_cast<std::chrono::milliseconds>(
        platform::ScaledDuration(ms)));
}

void CWindowTimers::KillTimer(int id)
{
    // A tick held for a killed timer is dropped here, and DeliverHeld checks IsRunning again
    // before delivering.
    m_held.erase(id);
    const auto found = m_timers.find(id);
    if (found != m_timers.end())
        found->second->stop();
}

bool CWindowTimers::IsRunning(int id) const
{
    const auto found = m_timers.find(id);
    return found != m_timers.end() && found->second->isActive();
}

void CWindowTimers::Fire(int id)
{
    if (platform::IsWaitingForThread()) {
        m_held.insert(id);   // several ticks during one wait count once
        return;
    }
    m_onTimer(id);
}

void CWindowTimers::DeliverHeld()
{
    // Held ids are delivered in ascending order. If a handler starts a new wait, the rest stay
    // held until the next wait-end hook.
    while (!m_held.empty() && !platform::IsWaitingForThread()) {
        const int id = *m_held.begin();
        m_held.erase(m_held.begin());
        if (IsRunning(id))
            m_onTimer(id);
    }
}
