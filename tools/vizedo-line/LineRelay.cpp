/*
 * Moves bytes between the two ends in one loop on one thread. Each pass reopens an absent
 * destination, hands arrived bytes to each end, flushes the trace now and then, and sleeps in
 * ppoll until an end has data or room or a delivery is due. Each route pairs a source end, a
 * destination end and the direction between them. A route's blocked flag, set by a short write,
 * holds back its deliveries until its destination shows room.
 */
#include "tools/vizedo-line/LineRelay.h"

#include <algorithm>
#include <poll.h>

namespace line {

namespace {

using std::chrono::milliseconds;

// The longest sleep: how soon a stop request, a device that came back or the trace is seen to.
constexpr milliseconds LONGEST_WAIT{50};
constexpr milliseconds REOPEN_EVERY{100};
constexpr milliseconds FLUSH_EVERY{200};
constexpr std::size_t PIECE = 4096;

}  // namespace

CLineRelay::CLineRelay(CLineEnd& a, CLineEnd& b, CLineDirection& aToB, CLineDirection& bToA,
                       CLineTrace& trace, std::function<bool()> stopRequested)
    : m_trace(trace),
      m_stopRequested(std::move(stopRequested)),
      m_routes{{a, b, aToB, "a", "b"}, {b, a, bToA, "b", "a"}}
{
}

void CLineRelay::Run()
{
    while (!m_stopRequested()) {
        const Clock::time_point now = Clock::now();
        for (Route& route : m_routes) {
            Reopen(route, now);
            Deliver(route, now);
        }
        if (now >= m_nextFlush) {
            m_trace.Flush();
            m_nextFlush = now + FLUSH_EVERY;
        }
        WaitForEvents(now);
    }
    // A last flush, so the lines of the final pass reach the trace.
    m_trace.Flush();
}

// A device that went away is looked for again now and then; until then its bytes are lost.
void CLineRelay::Reopen(Route& route, Clock::time_point now)
{
    // One reopen timer serves both routes, so an absent device is tried at most every 100 ms.
    if (route.to.Present() || now < m_nextReopen)
        return;
    m_nextReopen = now + REOPEN_EVERY;
    if (route.to.Reopen()) {
        m_trace.EndEvent(route.toName, now, "back");
        route.blocked = false;
    }
}

void CLineRelay::Deliver(Route& route, Clock::time_point now)
{
    // With nobody at the far end, bytes that have arrived are dropped rather than kept.
    if (!route.to.Present()) {
        route.line.Lose(now);
        return;
    }
    const auto next = route.line.NextDelivery();
    // A blocked destination waits for POLLOUT, and the due time already includes the tick since
    // the last delivery.
    if (route.blocked || !next || *next > now)
        return;
    std::uint8_t piece[PIECE];
    const std::size_t count = route.line.Arrived(now, piece, sizeof piece);
    // Takes as many bytes as fit: 0 when the end is full.
    const long taken = route.to.Write(piece, count);
    if (taken < 0) {
        m_trace.EndEvent(route.toName, now, "away");
        route.line.Lose(now);
        return;
    }
    route.line.Delivered(piece, static_cast<std::size_t>(taken), now);
    // A short write leaves the rest on the line and blocks the route until WaitForEvents sees
    // POLLOUT.
    route.blocked = static_cast<std::size_t>(taken) < count;
}

void CLineRelay::Receive(Route& route, Clock::time_point now)
{
    std::uint8_t piece[PIECE];
    const long count = route.from.Read(piece, sizeof piece);
    if (count > 0)
        route.line.Hand(piece, static_cast<std::size_t>(count), now);
    else if (count < 0)
        m_trace.EndEvent(route.fromName, now, "away");
}

Clock::time_point CLineRelay::NextWake(Clock::time_point now) const
{
    Clock::time_point wake = now + LONGEST_WAIT;
    for (const Route& route : m_routes) {
        const auto next = route.line.NextDelivery();
        if (next && !route.blocked && route.to.Present())
            wake = std::min(wake, *next);
    }
    return wake;
}

// Sleeps until an end sends or can take more, or the next delivery is due.
void CLineRelay::WaitForEvents(Clock::time_point now)
{
    pollfd fds[2];
    nfds_t count = 0;
    Route* owners[2];
    for (Route& route : m_routes) {
        if (!route.from.Present())
            continue;
        const Route& back = &route == &m_routes[0] ? m_routes[1] : m_routes[0];
        // A full direction stops reading from its sender, so the sender's bytes wait in the pty.
        // The back route writes to this same descriptor, so its room is asked for here. Events of
        // 0 still report hang-ups and errors.
        short events = route.line.Full() ? 0 : POLLIN;
        if (back.blocked)
            events |= POLLOUT;
        owners[count] = &route;
        fds[count++] = {route.from.fd(), events, 0};
    }
    // Measured against a fresh clock, since the deliveries above took time; a due time that has
    // already passed gives a zero timeout.
    const auto wait = std::max(NextWake(now) - Clock::now(), Clock::duration::zero());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    if (ppoll(fds, count, &timeout, nullptr) <= 0)
        return;
    const Clock::time_point arrived = Clock::now();
    for (nfds_t i = 0; i < count; ++i) {
        Route& route = *owners[i];
        Route& back = &route == &m_routes[0] ? m_routes[1] : m_routes[0];
        if (fds[i].revents & POLLOUT)
            back.blocked = false;
        // A hang-up goes through Receive, whose read finds the end away and closes it.
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
            Receive(route, arrived);
    }
}

}  // namespace line
