/*
 * Keeps one PortLine per port. The ports' threads change these under m_lock through the event
 * methods, and Redraw and PrintSummary read them from the thread that drives the view. On a
 * terminal the events only change state, and Redraw repaints every line in place with ANSI cursor
 * movement. Otherwise each event is printed at once as a prefixed line, and Redraw does nothing.
 * Ended keeps the last outcome of each port. On a failure it also keeps the notes gathered since
 * Started, and PrintSummary uses them to give each failed port's reasons.
 */
#include "tools/vizedo-xfer/BenchBoard.h"

#include "platform/Terminal.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <algorithm>

namespace {

std::string Duration(CProgressMeter::Clock::duration elapsed)
{
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    char text[32];
    // Minutes and seconds, truncated to whole seconds, with minutes never wrapped into hours:
    // 125.7 s gives "2:05", and 3700 s gives "61:40".
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

CBenchBoard::CBenchBoard(std::FILE* view, std::FILE* summary, bool interactive, bool repeat,
                         std::vector<PortId> ports)
    : m_view(view), m_summary(summary), m_interactive(interactive), m_repeat(repeat)
{
    const auto now = Clock::now();
    for (PortId& id : ports) {
        // The widths start at the header words' lengths and only grow, so Columns lines up every
        // port under "port" and "device".
        m_nameWidth = std::max(m_nameWidth, static_cast<int>(id.name.size()));
        m_deviceWidth = std::max(m_deviceWidth, static_cast<int>(id.device.size()));
        PortLine line;
        line.id = std::move(id);
        line.since = now;
        m_ports.push_back(std::move(line));
    }
}

void CBenchBoard::Started(std::size_t index)
{
    std::lock_guard lock(m_lock);
    PortLine& port = m_ports[index];
    port.state = State::Waiting;
    port.since = Clock::now();
    // Only the per-transfer state is reset here. The succeeded and failed counts and the last
    // outcomes stay, so repeat mode adds up over boxes.
    port.notes.clear();
    port.meter = CProgressMeter(nullptr, false);
    port.done = port.total = 0;
    port.tenthShown = -1;
}

void CBenchBoard::Progress(std::size_t index, std::uint32_t done, std::uint32_t total)
{
    // A total of zero is skipped, which keeps the division below from dividing by zero.
    if (total == 0)
        return;
    std::lock_guard lock(m_lock);
    PortLine& port = m_ports[index];
    port.meter.Track(done, Clock::now());
    port.state = State::Transferring;
    port.done = done;
    port.total = total;
    // The product is widened before multiplying, so a 32-bit `done` times 10 cannot overflow. With
    // 2500 of 10000 done, the tenth is 2, and it is capped at 10. A line is printed only when the
    // tenth changes, so a transfer prints at most 11 progress lines. The meter is still fed on
    // every call.
    const long long tenth = std::min(static_cast<long long>(done) * 10 / total, 10LL);
    if (tenth == port.tenthShown)
        return;
    port.tenthShown = tenth;
    char line[128];
    port.meter.Format(line, sizeof line, done, total, Clock::now());
    Event(port, line);
}

void CBenchBoard::Info(std::size_t index, const std::string& line)
{
    std::lock_guard lock(m_lock);
    Event(m_ports[index], line);
}

void CBenchBoard::Notice(std::size_t index, const std::string& line)
{
    std::lock_guard lock(m_lock);
    PortLine& port = m_ports[index];
    // The notes feed two things: the Opening state shows the first note, and Ended keeps them all
    // if this transfer fails.
    port.notes.push_back(line);
    Event(port, line);
}

void CBenchBoard::Result(std::size_t index, const std::string& words)
{
    std::lock_guard lock(m_lock);
    PortLine& port = m_ports[index];
    port.words = words;
    Event(port, words);
}

void CBenchBoard::Ended(std::size_t index, const TransferOutcome& outcome)
{
    std::lock_guard lock(m_lock);
    PortLine& port = m_ports[index];
    // Only EXIT_XFER_SUCCESS counts as a success; any other status is a failure.
    const bool ok = outcome.status == EXIT_XFER_SUCCESS;
    port.state = ok ? State::Done : State::Failed;
    port.since = Clock::now();
    port.words = outcome.result;
    port.last = outcome;
    (ok ? port.succeeded : port.failed) += 1;
    if (!ok) {
        port.lastFailure = outcome;
        port.failureNotes = port.notes;
    }
    port.notes.clear();
}

// An event line when the view is not a terminal: "COM3: text".
void CBenchBoard::Event(const PortLine& port, const std::string& text)
{
    // On a terminal, Redraw shows the state instead, so per-event lines would only disturb it.
    if (m_interactive)
        return;
    std::fprintf(m_view, "%s: %s\n", port.id.name.c_str(), text.c_str());
    std::fflush(m_view);
}

void CBenchBoard::Redraw()
{
    if (!m_interactive)
        return;
    std::lock_guard lock(m_lock);
    const auto now = Clock::now();
    // A line longer than the terminal is wide would wrap, and the next redraw would then go
    // up too few lines: each is cut to the width, looked at again each time (it may change).
    const int columns = platform::TerminalColumns(m_view);
    const auto fit = [columns](std::string line) {
        // A width of 0 or 1 means the width is unknown, and nothing is cut. With 80 columns, any
        // line of 80 or more is cut to 79.
        if (columns > 1 && line.size() >= static_cast<std::size_t>(columns))
            line.resize(static_cast<std::size_t>(columns - 1));
        // "\r" starts at the first column, and "\033[K" erases whatever an earlier, longer line
        // left to the right.
        return "\r" + line + "\033[K\n";
    };
    std::string text;
    if (m_drawn)
        text += "\033[" + std::to_string(m_ports.size() + 1) + "A";
    for (const PortLine& port : m_ports)
        text += fit(LineText(port, now));
    text += fit(TotalText());
    std::fputs(text.c_str(), m_view);
    std::fflush(m_view);
    m_drawn = true;
}

std::string CBenchBoard::LineText(const PortLine& port, Clock::time_point now) const
{
    std::string state;
    switch (port.state) {
    case State::Opening:
        // Until the port opens, why it does not.
        state = port.notes.empty() ? "opening" : port.notes.front();
        break;
    case State::Waiting:
        state = "waiting for the box " + Duration(now - port.since);
        break;
    case State::Transferring: {
        char line[128];
        port.meter.Format(line, sizeof line, port.done, port.total, now);
        state = line;
        break;
    }
    case State::Done:
        state = "done: " + port.words;
        break;
    case State::Failed:
        state = "failed: " + port.words;
        break;
    }
    // In repeat mode, the running counts of this port's boxes are added to the line.
    if (m_repeat)
        state += "  [" + std::to_string(port.succeeded) + " ok, " +
                 std::to_string(port.failed) + " failed]";
    return Columns(port.id.name, port.id.device) + " " + state;
}

std::string CBenchBoard::TotalText() const
{
    unsigned counts[5] = {};
    unsigned succeeded = 0;
    unsigned failed = 0;
    for (const PortLine& port : m_ports) {
        // The array is indexed by the State order. The Opening and Waiting counts are added
        // together as "waiting", and Done and Failed are not counted at all.
        ++counts[static_cast<int>(port.state)];
        succeeded += port.succeeded;
        failed += port.failed;
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  "total: %zu ports, %u waiting, %u transferring; transfers %u ok, %u failed",
                  m_ports.size(), counts[0] + counts[1], counts[2], succeeded, failed);
    return text;
}

// The port's name and device, padded to the longest of each.
std::string CBenchBoard::Columns(const std::string& name, const std::string& device) const
{
    // The text is padded and never cut. With widths 4 and 6, "COM3" and "/dev/x" come out as "COM3
    // /dev/x " (12 characters), and longer names push the text past the columns.
    std::string text = name;
    text.resize(std::max(text.size(), static_cast<std::size_t>(m_nameWidth)), ' ');
    text += " " + device;
    text.resize(std::max(text.size(), static_cast<std::size_t>(m_nameWidth + 1 + m_deviceWidth)),
                ' ');
    return text;
}

void CBenchBoard::PrintSummary()
{
    // Redraw takes m_lock itself. A std::mutex is not recursive, so the call has to come before
    // the lock below.
    Redraw();
    std::lock_guard lock(m_lock);
    // The header goes through Columns, and the widths here match PrintRow's, so the titles sit
    // over the values.
    std::fprintf(m_summary, "\n%s %-26s %10s %9s %11s %7s%s\n",
                 Columns("port", "device").c_str(), "result", "bytes", "time", "rate", "retries",
                 m_repeat ? "  boxes" : "");
    for (const PortLine& port : m_ports)
        PrintRow(port);
    std::vector<std::string> failedNames;
    for (const PortLine& port : m_ports) {
        if (port.lastFailure) {
            PrintFailure(port);
            failedNames.push_back(port.id.name);
        }
    }
    if (failedNames.empty()) {
        std::fprintf(m_summary, "every port succeeded\n");
    } else {
        std::string names;
        for (const std::string& name : failedNames)
            names += (names.empty() ? "" : ", ") + name;
        std::fprintf(m_summary, "%zu of %zu ports failed: %s\n", failedNames.size(),
                     m_ports.size(), names.c_str());
    }
    std::fflush(m_summary);
}

// The port's last transfer; in repeat mode with the count of its boxes.
void CBenchBoard::PrintRow(const PortLine& port)
{
    if (!port.last) {
        std::fprintf(m_summary, "%s %s\n", Columns(port.id.name, port.id.device).c_str(),
                     "no transfer");
        return;
    }
    const TransferOutcome& last = *port.last;
    // A zero duration gives a rate of 0 rather than a division by zero.
    const double rate = last.seconds > 0 ? last.bytes / last.seconds : 0;
    std::string boxes;
    if (m_repeat)
        boxes = "  " + std::to_string(port.succeeded) + " ok, " + std::to_string(port.failed) +
                " failed";
    std::fprintf(m_summary, "%s %-26s %10llu %7.1f s %7.0f B/s %7u%s\n",
                 Columns(port.id.name, port.id.device).c_str(), last.result.c_str(),
                 static_cast<unsigned long long>(last.bytes), last.seconds, rate, last.retries,
                 boxes.c_str());
}

// "COM2 failed: SetTop Power Off and On", then what the transfer said and what to do.
void CBenchBoard::PrintFailure(const PortLine& port)
{
    // PrintFailure is called only for ports whose lastFailure is set.
    const TransferOutcome& failure = *port.lastFailure;
    std::fprintf(m_summary, "%s failed: %s (status %d)\n", port.id.name.c_str(),
                 failure.result.c_str(), failure.status);
    for (const std::string& note : port.failureNotes)
        std::fprintf(m_summary, "  %s\n", note.c_str());
    const char* advice = StatusAdvice(failure.status);
    // Some statuses have no advice, and for those the line is left out.
    if (advice != nullptr)
        std::fprintf(m_summary, "  %s\n", advice);
}
