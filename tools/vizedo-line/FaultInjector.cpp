/*
 * Turns fault rates into thresholds on a SplitMix64 stream and decides, byte by byte, whether a
 * byte passes, gets a random byte inserted before it, is dropped or has one bit flipped. A byte
 * takes at most one fault, and the draws depend only on the seed and the bytes passed.
 */
#include "tools/vizedo-line/FaultInjector.h"

#include <cmath>
#include <limits>

namespace line {

namespace {

// A probability as the share of all 64-bit numbers below the returned one.
std::uint64_t Threshold(double probability)
{
    // Zero, negative and NaN rates give 0, for which Chance draws nothing and never fires.
    if (!(probability > 0))
        return 0;
    if (probability >= 1)
        return std::numeric_limits<std::uint64_t>::max();
    // 2^64 times the probability: 0.25 gives 2^62, a quarter of all draws.
    return static_cast<std::uint64_t>(std::ldexp(probability, 64));
}

}  // namespace

CFaultInjector::CFaultInjector(std::uint64_t seed, const FaultRates& rates)
    : m_state(seed),
      m_flip(Threshold(rates.flip)),
      m_drop(Threshold(rates.drop)),
      m_insert(Threshold(rates.insert)),
      m_after(rates.after)
{
}

// SplitMix64: small, fast, and the same sequence on every machine and library.
std::uint64_t CFaultInjector::Next()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

PassedByte CFaultInjector::Pass(std::uint8_t byte)
{
    PassedByte out{{byte, 0}, 1, FaultKind::None};
    // The counter grows for every byte, so the first `after` bytes pass untouched and Passed
    // counts the sender's bytes.
    if (m_passed++ < m_after)
        return out;
    // Insert is tried first, then drop, then flip. A rate of 0 draws nothing, so which rates are
    // set changes the numbers that later draws see.
    if (Chance(m_insert)) {
        out.bytes[0] = static_cast<std::uint8_t>(Next());
        out.bytes[1] = byte;
        out.count = 2;
        out.fault = FaultKind::Insert;
    } else if (Chance(m_drop)) {
        out.count = 0;
        out.fault = FaultKind::Drop;
    } else if (Chance(m_flip)) {
        out.bytes[0] = static_cast<std::uint8_t>(byte ^ (1u << (Next() % 8)));
        out.fault = FaultKind::Flip;
    }
    return out;
}

}  // namespace line
