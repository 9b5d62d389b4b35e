/*
 * Times the start wait in platform time. Begin stamps the start and marks the wait; End clears the
 * mark. Expired can be true only while waiting with a limit.
 */
#include "tools/vizedo-xfer/StartWait.h"

#include "platform/Clock.h"

#include <algorithm>

CStartWait::CStartWait(std::optional<unsigned> limitSeconds) : m_limitSeconds(limitSeconds) {}

void CStartWait::Begin(Clock::time_point now)
{
    m_start = now;
    m_bWaiting = true;
}

void CStartWait::End()
{
    m_bWaiting = false;
}

unsigned long long CStartWait::SecondsWaited(Clock::time_point now) const
{
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(
        platform::PlatformDuration(now - m_start));
    // A negative difference, with now before the start, is shown as 0 seconds.
    return static_cast<unsigned long long>(std::max<long long>(waited.count(), 0));
}

bool CStartWait::Expired(Clock::time_point now) const
{
    if (!m_bWaiting || !m_limitSeconds)
        return false;
    return platform::PlatformDuration(now - m_start) >= std::chrono::seconds(*m_limitSeconds);
}
