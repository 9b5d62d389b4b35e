// Noise on one direction of the line, repeatable from a seed: each byte may have one bit
// flipped, be dropped, or have a random byte inserted before it. The same seed and the same
// bytes give the same faults, whatever the timing.
#pragma once

#include <cstdint>

namespace line {

struct FaultRates {
    double flip = 0;            // probability per byte that one of its bits is flipped
    double drop = 0;            // ... that it is lost
    double insert = 0;          // ... that a random byte comes before it
    std::uint64_t after = 0;    // bytes that pass untouched before any fault

    bool Any() const { return flip > 0 || drop > 0 || insert > 0; }
};

enum class FaultKind { None, Flip, Drop, Insert };

// What the line made of one byte: `count` bytes (0 when dropped, 2 when one was inserted
// before it) and which fault, if any.
struct PassedByte {
    std::uint8_t bytes[2];
    unsigned count;
    FaultKind fault;
};

class CFaultInjector {
public:
    CFaultInjector(std::uint64_t seed, const FaultRates& rates);

    PassedByte Pass(std::uint8_t byte);
    // Bytes passed so far (before any fault: the count of the sender's bytes).
    std::uint64_t Passed() const { return m_passed; }

private:
    std::uint64_t Next();
    bool Chance(std::uint64_t threshold) { return threshold != 0 && Next() < threshold; }

    std::uint64_t m_state;
    std::uint64_t m_flip;
    std::uint64_t m_drop;
    std::uint64_t m_insert;
    std::uint64_t m_after;
    std::uint64_t m_passed = 0;
};

}  // namespace line
