// The view of a bench: what every port is doing, gathered from the ports' threads. On a
// terminal, one line per port and a total, redrawn in place by whoever calls Redraw (a few
// times a second); otherwise one line per event, prefixed with the port. At the end, a summary
// table with every failed port's reason and what to do.
#pragma once

#include "tools/vizedo-xfer/ProgressMeter.h"
#include "tools/vizedo-xfer/TransferOutcome.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CBenchBoard {
public:
    struct PortId {
        std::string name;     // "COM3", or the device's own name
        std::string device;   // the path it leads to
    };

    // The view goes to `view`, the summary to `summary`.
    CBenchBoard(std::FILE* view, std::FILE* summary, bool interactive, bool repeat,
                std::vector<PortId> ports);

    // Events of port `index`, from its own thread.
    void Started(std::size_t index);
    void Progress(std::size_t index, std::uint32_t done, std::uint32_t total);
    void Info(std::size_t index, const std::string& line);
    void Notice(std::size_t index, const std::string& line);
    void Result(std::size_t index, const std::string& words);
    void Ended(std::size_t index, const TransferOutcome& outcome);

    // Draws the lines again on a terminal; nothing otherwise.
    void Redraw();
    // The table and the reasons of the failed ports, once every port has ended.
    void PrintSummary();

private:
    using Clock = CProgressMeter::Clock;
    enum class State { Opening, Waiting, Transferring, Done, Failed };

    struct PortLine {
        PortId id;
        State state = State::Opening;
        Clock::time_point since;
        CProgressMeter meter{nullptr, false};
        std::uint32_t done = 0;
        std::uint32_t total = 0;
        long long tenthShown = -1;
        std::string words;
        unsigned succeeded = 0;
        unsigned failed = 0;
        std::vector<std::string> notes;         // of the transfer running now
        std::optional<TransferOutcome> last;
        std::optional<TransferOutcome> lastFailure;
        std::vector<std::string> failureNotes;  // of that failure
    };

    std::string LineText(const PortLine& port, Clock::time_point now) const;
    std::string TotalText() const;
    std::string Columns(const std::string& name, const std::string& device) const;
    void Event(const PortLine& port, const std::string& text);
    void PrintRow(const PortLine& port);
    void PrintFailure(const PortLine& port);

    std::mutex m_lock;
    std::FILE* m_view;
    std::FILE* m_summary;
    bool m_interactive;
    bool m_repeat;
    std::vector<PortLine> m_ports;
    bool m_drawn = false;
    int m_nameWidth = 4;      // "port"
    int m_deviceWidth = 6;    // "device"
};
