// The line's arithmetic and noise without a line: byte times from the baud rate, bursts and
// latency; faults repeatable from their seed at the rates asked for; the command line.
#include "tools/vizedo-line/FaultInjector.h"
#include "tools/vizedo-line/LineOptions.h"
#include "tools/vizedo-line/LinePacing.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

using namespace line;
using namespace std::chrono_literals;

namespace {

// A fixed point after the clock's epoch; every schedule is compared as an offset from it, so no
// result depends on the real clock.
const Clock::time_point kStart = Clock::time_point() + 1000s;

// The exact line time of `bytes` 8N1 bytes at `baud`, in nanoseconds, rounded down.
Clock::duration Exact(std::uint64_t bytes, std::uint64_t baud)
{
    // 8N1 sends 10 bits a byte. The product is taken before the division, so 1 byte at 115200
    // gives 10e9 / 115200 = 86805 ns; 10485760 bytes gives about 1.05e17, which still fits in 64
    // bits.
    return std::chrono::nanoseconds(bytes * 10 * 1000000000ULL / baud);
}

}  // namespace

TEST(LinePacing, ABurstTakesExactlyItsLineTime)
{
    struct Case {
        unsigned baud;
        std::uint64_t bytes;
    };
    for (Case c : {Case{115200, 1}, Case{115200, 1029}, Case{115200, 10485760}, Case{9600, 100000},
                   Case{300, 7}}) {
        SCOPED_TRACE(std::to_string(c.baud) + " baud, " + std::to_string(c.bytes) + " bytes");
        CLinePacing pacing(c.baud, 0s);
        Clock::time_point last;
        // Every byte is handed over at the same kStart, so each one queues behind the last, and
        // the final due time is the end of the whole burst.
        for (std::uint64_t i = 0; i < c.bytes; ++i)
            last = pacing.Schedule(kStart);
        EXPECT_EQ(last - kStart, Exact(c.bytes, c.baud));
    }
}

// Each byte handed over at the moment the one before it has crossed: the line never idles,
// and a million rounded-down byte times do not add up to a shorter transfer.
TEST(LinePacing, ByteByByteHandingDoesNotLoseTheRounding)
{
    CLinePacing pacing(115200, 0s);
    Clock::time_point due = kStart;
    // Each due time is fed back as the next hand-over. One million bytes at 115200 take
    // 86805555555 ns; summing the rounded-down 86805 ns per byte would come out about 0.56 s
    // short.
    for (int i = 0; i < 1000000; ++i)
        due = pacing.Schedule(due);
    EXPECT_EQ(due - kStart, Exact(1000000, 115200));
}

TEST(LinePacing, BytesHandedDuringABurstQueueBehindItAndAQuietLineStartsAnew)
{
    CLinePacing pacing(9600, 0s);
    for (int i = 0; i < 100; ++i)
        pacing.Schedule(kStart);
    // Handed over while the first hundred still cross (they take 104 ms).
    EXPECT_EQ(pacing.Schedule(kStart + 50ms) - kStart, Exact(101, 9600));
    // Handed over long after the line fell quiet.
    EXPECT_EQ(pacing.Schedule(kStart + 10s) - kStart, 10s + Exact(1, 9600));
}

TEST(LinePacing, LatencyComesOnTopAndAnUnpacedLineHasOnlyIt)
{
    CLinePacing paced(115200, 20ms);
    EXPECT_EQ(paced.Schedule(kStart) - kStart, Exact(1, 115200) + 20ms);
    // Latency is added to each byte's due time and does not add up: the second byte is at two byte
    // times plus 20 ms, not plus 40 ms.
    EXPECT_EQ(paced.Schedule(kStart) - kStart, Exact(2, 115200) + 20ms);
    // Baud 0 means no pacing, so every byte is due after the latency alone and line time is zero.
    CLinePacing unpaced(0, 5ms);
    EXPECT_EQ(unpaced.Schedule(kStart) - kStart, 5ms);
    EXPECT_EQ(unpaced.Schedule(kStart) - kStart, 5ms);
    EXPECT_EQ(unpaced.LineTime(1000), Clock::duration::zero());
}

namespace {

struct FaultCounts {
    std::size_t flips = 0, drops = 0, inserts = 0;
    std::vector<std::uint8_t> out;
};

FaultCounts Inject(std::uint64_t seed, const FaultRates& rates, std::size_t bytes)
{
    CFaultInjector injector(seed, rates);
    FaultCounts counts;
    for (std::size_t i = 0; i < bytes; ++i) {
        // 31 is odd, so i * 31 modulo 256 runs through all 256 values.
        const std::uint8_t byte = static_cast<std::uint8_t>(i * 31);
        const PassedByte passed = injector.Pass(byte);
        counts.out.insert(counts.out.end(), passed.bytes, passed.bytes + passed.count);
        switch (passed.fault) {
        case FaultKind::Flip:
            EXPECT_EQ(passed.count, 1u);
            // A flip changes exactly one bit, so the XOR with the original has a single bit set.
            EXPECT_EQ(std::popcount(static_cast<unsigned>(passed.bytes[0] ^ byte)), 1);
            ++counts.flips;
            break;
        case FaultKind::Drop:
            EXPECT_EQ(passed.count, 0u);
            ++counts.drops;
            break;
        case FaultKind::Insert:
            EXPECT_EQ(passed.count, 2u);
            // The original byte is second, so an insert puts the extra byte in front of it.
            EXPECT_EQ(passed.bytes[1], byte);
            ++counts.inserts;
            break;
        case FaultKind::None:
            EXPECT_EQ(passed.count, 1u);
            EXPECT_EQ(passed.bytes[0], byte);
            break;
        }
    }
    // Passed counts input bytes, not output bytes.
    EXPECT_EQ(injector.Passed(), bytes);
    return counts;
}

}  // namespace

TEST(FaultInjector, RatesAreMetAndEachFaultIsWhatItSays)
{
    // 400,000 bytes: about 4000, 400 and 400 faults, each within five standard deviations.
    const FaultCounts c = Inject(7, {.flip = 1e-2, .drop = 1e-3, .insert = 1e-3}, 400000);
    // The margins are about five standard deviations: sqrt(400000 × 0.01 × 0.99) ≈ 63 gives 315
    // for flips, and sqrt(400) = 20 gives 100 for drops and inserts.
    EXPECT_NEAR(c.flips, 4000, 320);
    EXPECT_NEAR(c.drops, 400, 100);
    EXPECT_NEAR(c.inserts, 400, 100);
    // Each drop removes one output byte and each insert adds one.
    EXPECT_EQ(c.out.size(), 400000 - c.drops + c.inserts);
}

TEST(FaultInjector, TheSameSeedGivesTheSameFaultsAndAnotherSeedOthers)
{
    const FaultRates rates{.flip = 1e-3, .drop = 1e-3, .insert = 1e-3};
    const FaultCounts first = Inject(42, rates, 100000);
    const FaultCounts again = Inject(42, rates, 100000);
    const FaultCounts other = Inject(43, rates, 100000);
    EXPECT_EQ(first.out, again.out);
    // Both the fault positions and the flipped bits follow the seed, so seed 43 gives a different
    // output.
    EXPECT_NE(first.out, other.out);
}

TEST(FaultInjector, NoFaultsBeforeTheGivenCountOrWithoutRates)
{
    // A drop rate of 1 with after = 1000 shows the exact boundary: bytes 0 to 999 pass untouched,
    // and byte 1000 is dropped.
    CFaultInjector late(1, {.flip = 0, .drop = 1, .insert = 0, .after = 1000});
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(late.Pass(0x55).fault, FaultKind::None) << "byte " << i;
    EXPECT_EQ(late.Pass(0x55).fault, FaultKind::Drop);
    // With rates left at their defaults, no fault happens in 10000 bytes.
    const FaultCounts clean = Inject(1, {}, 10000);
    EXPECT_EQ(clean.flips + clean.drops + clean.inserts, 0u);
}

namespace {

LineParse Parse(std::vector<const char*> args, LineOptions* options, std::string* error)
{
    // The program name is put in front as argv[0], so the parser sees a real command line.
    args.insert(args.begin(), "vizedo-line");
    return ParseLineArguments(static_cast<int>(args.size()), args.data(), options, error);
}

}  // namespace

TEST(LineOptions, EndsNoiseAndPacingAreRead)
{
    LineOptions o;
    std::string error;
    // Both "--name value" and "--name=value" forms are mixed here, and both must be read.
    ASSERT_EQ(Parse({"--a", "/tmp/pc", "--b-device=/tmp/box", "--baud", "115200", "--latency=3",
                     "--flip", "1e-4", "--drop", "0.00001", "--insert", "1e-5", "--seed", "99",
                     "--faults", "b-to-a", "--faults-after", "500", "--trace", "t.log"},
                    &o, &error),
              LineParse::Run)
        << error;
    EXPECT_EQ(o.a.kind, EndKind::OwnPty);
    EXPECT_EQ(o.a.path, "/tmp/pc");
    EXPECT_EQ(o.b.kind, EndKind::Device);
    EXPECT_EQ(o.b.path, "/tmp/box");
    EXPECT_EQ(o.trace, "t.log");
    const DirectionSettings aToB = o.Direction(true);
    const DirectionSettings bToA = o.Direction(false);
    EXPECT_EQ(aToB.baud, 115200u);
    EXPECT_EQ(bToA.latency, 3ms);
    // No --tick is given, so 1 ms is the default.
    EXPECT_EQ(aToB.tick, 1ms);
    // Only b to a is noisy; both directions keep the untouched start.
    EXPECT_FALSE(aToB.faults.Any());
    EXPECT_DOUBLE_EQ(bToA.faults.flip, 1e-4);
    EXPECT_DOUBLE_EQ(bToA.faults.drop, 1e-5);
    EXPECT_DOUBLE_EQ(bToA.faults.insert, 1e-5);
    EXPECT_EQ(aToB.faults.after, 500u);
    EXPECT_EQ(bToA.faults.after, 500u);
    // One --seed gives each direction its own seed, so the two directions' noise differs.
    EXPECT_NE(aToB.seed, bToA.seed);
}

TEST(LineOptions, MistakesAreNamed)
{
    struct Case {
        std::vector<const char*> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--a", "x"}, "both ends are needed"},
        {{"--a", "x", "--b", "x"}, "different paths"},
        {{"--a", "x", "--b", "y", "--flip", "2"}, "--flip takes a probability from 0 to 1, not '2'"},
        {{"--a", "x", "--b", "y", "--baud", "fast"}, "--baud takes"},
        {{"--a", "x", "--b", "y", "--faults", "up"}, "--faults takes both, a-to-b or b-to-a"},
        {{"--a", "x", "--b", "y", "--seed"}, "--seed needs a value"},
        {{"--a", "x", "--b", "y", "--loud"}, "unknown option '--loud'"},
    };
    for (const Case& c : cases) {
        LineOptions o;
        std::string error;
        EXPECT_EQ(Parse(c.args, &o, &error), LineParse::Error) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    LineOptions o;
    std::string error;
    // -h gives Help even though an invalid --baud comes before it.
    EXPECT_EQ(Parse({"--baud", "x", "-h"}, &o, &error), LineParse::Help);
}
