// The line's loop: takes what each end sends, hands it to its direction, and delivers what
// has crossed to the other end, sleeping in between until the next byte arrives somewhere.
#pragma once

#include "tools/vizedo-line/LineDirection.h"
#include "tools/vizedo-line/LineEnd.h"
#include "tools/vizedo-line/LineTrace.h"

#include <functional>

namespace line {

class CLineRelay {
public:
    // `stopRequested` is asked at least every 50 ms.
    CLineRelay(CLineEnd& a, CLineEnd& b, CLineDirection& aToB, CLineDirection& bToA,
               CLineTrace& trace, std::function<bool()> stopRequested);

    void Run();

private:
    struct Route {
        CLineEnd& from;
        CLineEnd& to;
        CLineDirection& line;
        const char* fromName;
        const char* toName;
        bool blocked = false;   // the receiving end took less than it was given
    };

    void Deliver(Route& route, Clock::time_point now);
    void Receive(Route& route, Clock::time_point now);
    void Reopen(Route& route, Clock::time_point now);
    Clock::time_point NextWake(Clock::time_point now) const;
    void WaitForEvents(Clock::time_point now);

    CLineTrace& m_trace;
    std::function<bool()> m_stopRequested;
    Route m_routes[2];
    Clock::time_point m_nextReopen{};
    Clock::time_point m_nextFlush{};
};

}  // namespace line
