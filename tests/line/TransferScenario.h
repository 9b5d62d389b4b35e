// One transfer through vizedo-line, as the benchmarks and the soak runs make them: who plays
// the PC's end and the far end, the file, the line; and what came of it. Each runs in a
// private folder of its own, so that several can run at once.
#pragma once

#include "tests/line/TraceTiming.h"

#include <optional>
#include <string>
#include <vector>

enum class Direction { Download, Upload };   // a download goes from the PC to the far end
enum class Protocol { Xmodem, Ymodem };
enum class PcTool { Vizedo, Lrzsz };         // vizedo-xfer, or lrzsz in its place

struct Transfer {
    Direction direction;
    Protocol protocol;
};

// The four transfers, in the order the reports list them.
inline constexpr Transfer kTransfers[] = {
    {Direction::Download, Protocol::Ymodem},
    {Direction::Upload, Protocol::Ymodem},
    {Direction::Download, Protocol::Xmodem},
    {Direction::Upload, Protocol::Xmodem},
};
enum class FarEnd { Box, Lrzsz };            // vizedo-box, or lrzsz

struct Scenario {
    Direction direction = Direction::Download;
    Protocol protocol = Protocol::Ymodem;
    PcTool pc = PcTool::Vizedo;
    FarEnd far = FarEnd::Lrzsz;
    std::size_t size = 0;
    unsigned fileSeed = 1;
    unsigned baud = 115200;                // the line's pace (0: none) and the ports' setting
    std::vector<std::string> lineArgs;     // noise of vizedo-line
    unsigned clockSpeed = 1;               // vizedo-xfer's platform clock
    std::vector<std::string> pcEnv;        // NAME=value for the PC's program
    int guardSeconds = 900;                // a PC program still running then has hung
    bool keepFailed = false;               // keep the folder and trace of a failure too
};

struct Outcome {
    bool ran = false;          // every program started and the line was ready
    bool succeeded = false;    // the PC's program reported success
    bool identical = false;    // the receiver holds the file (X-Modem: up to its length)
    bool leftovers = false;    // a failed Y-Modem upload left a file in the folder
    bool hung = false;         // the PC's program did not end within the guard time
    int status = -1;           // the PC program's exit status
    double seconds = 0;        // the PC's program, from its start to its end
    double cpuSeconds = 0;     // its processor time, user and system
    std::optional<DataPhase> dataPhase;
    std::string detail;        // what the programs said, for a report of what went wrong
};

Outcome RunScenario(const Scenario& scenario);

// "Y-Modem download" and so on.
std::string TransferName(Direction direction, Protocol protocol);
