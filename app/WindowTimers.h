// A window's timers, keyed by id. While the GUI thread waits for another thread (a stop, a
// start, a disconnect), ticks are held and delivered once after the wait, so no timer handler
// runs in the middle of the operation that is being waited for. Intervals are platform
// milliseconds, so a faster platform clock speeds them up in tests.
#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <set>

class QTimer;

class CWindowTimers : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int id)>;

    explicit CWindowTimers(Handler onTimer);
    ~CWindowTimers() override;

    // Starts (or restarts) timer `id`; it repeats until killed.
    void SetTimer(int id, unsigned ms);
    void KillTimer(int id);
    bool IsRunning(int id) const;

private:
    void Fire(int id);
    void DeliverHeld();

    Handler m_onTimer;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
    std::set<int> m_held;
};
