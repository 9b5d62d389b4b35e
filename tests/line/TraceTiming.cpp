/*
 * Reads a line trace into two timed byte streams: what the sender's direction delivered, and what
 * every other direction delivered. It finds the whole SOH or STX frames before the first EOT at a
 * frame boundary and drops any block-0 header frames in front. The data phase runs from the start
 * of block 1 to the first ACK at or after the last frame's end, with each frame counted, repeats
 * included.
 */
#include "tests/line/TraceTiming.h"

#include "protocol/Blocks.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct TimedByte {
    double time;
    unsigned char byte;
};

struct Streams {
    std::vector<TimedByte> blocks;
    std::vector<TimedByte> answers;
};

Streams ReadStreams(const std::string& path, const std::string& sender)
{
    Streams streams;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
        std::istringstream words(text);
        double time = 0;
        std::string where, event, hex;
        if (!(words >> time >> where >> event) || event != "out")
            continue;
        // Every line whose direction is not sender, including per-end events that happen to say
        // "out", goes to the answers.
        auto& stream = where == sender ? streams.blocks : streams.answers;
        while (words >> hex)
            stream.push_back({time, static_cast<unsigned char>(std::strtoul(hex.c_str(), nullptr, 16))});
    }
    return streams;
}

struct Frame {
    unsigned number;
    double start;
    double end;
};

// The whole frames (CRC-16) before the first EOT that stands between frames.
std::vector<Frame> FramesBeforeEot(const std::vector<TimedByte>& s)
{
    std::vector<Frame> frames;
    std::size_t pos = 0;
    // EOT is tested only where a frame could start; an EOT byte inside a frame's data is jumped
    // over with the frame.
    while (pos < s.size() && s[pos].byte != EOT) {
        const unsigned char start = s[pos].byte;
        const std::size_t length = start == STX ? LONG_BLOCK : SHORT_BLOCK;
        // A frame is the start byte, the block number, its complement, the data and two CRC bytes;
        // STX means LONG_BLOCK data bytes, SOH means SHORT_BLOCK.
        const std::size_t end = pos + 3 + length + 2;
        const bool frame = (start == SOH || start == STX) && end <= s.size() &&
                           s[pos + 1].byte == 255 - s[pos + 2].byte;
        if (!frame) {
            // On noise the scan moves on by one byte and tries again from there.
            ++pos;
            continue;
        }
        frames.push_back({s[pos + 1].byte, s[pos].time, s[end - 1].time});
        pos = end;
    }
    return frames;
}

}  // namespace

std::optional<DataPhase> MeasureDataPhase(const std::string& tracePath, const std::string& sender)
{
    const Streams streams = ReadStreams(tracePath, sender);
    std::vector<Frame> frames = FramesBeforeEot(streams.blocks);
    // A Y-Modem header (block 0) comes before the data.
    while (!frames.empty() && frames.front().number == 0)
        frames.erase(frames.begin());
    // If the first data frame is not block 1, the trace shows no complete data phase.
    if (frames.empty() || frames.front().number != 1)
        return std::nullopt;
    const double lastEnd = frames.back().end;
    for (const TimedByte& answer : streams.answers) {
        // The last frame's ACK is taken as the first ACK at or after that frame's end; NAKs and
        // earlier ACKs are skipped.
        if (answer.time >= lastEnd && answer.byte == ACK)
            return DataPhase{answer.time - frames.front().start, static_cast<unsigned>(frames.size())};
    }
    return std::nullopt;
}
