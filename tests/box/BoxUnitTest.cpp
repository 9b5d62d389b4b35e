// The box's pieces that need no line: options, faults, pacing, CRC-32, image length, the
// Y-Modem header and the report line.
#include "tools/vizedo-box/BoxOptions.h"
#include "tools/vizedo-box/Crc32.h"
#include "tools/vizedo-box/FaultPlan.h"
#include "tools/vizedo-box/ImageLength.h"
#include "tools/vizedo-box/LinePacer.h"
#include "tools/vizedo-box/TransferRecord.h"
#include "tools/vizedo-box/UploadSource.h"
#include "tools/vizedo-box/YmodemHeader.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace box;
using namespace std::chrono_literals;

namespace {

// Copies the string's characters, without a terminating NUL, as bytes for the CRC and record
// tests.
std::vector<std::uint8_t> Text(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

TEST(BoxCrc32, MatchesTheCommonCheckValues)
{
    // Empty input gives 0, and the other two are the well-known check values of the common
    // reflected CRC-32, so a change of polynomial, initial value or final inversion shows here.
    EXPECT_EQ(Crc32(nullptr, 0), 0x00000000u);
    const auto digits = Text("123456789");
    EXPECT_EQ(Crc32(digits.data(), digits.size()), 0xCBF43926u);
    const auto fox = Text("The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(Crc32(fox.data(), fox.size()), 0x414FA339u);
}

// An image of `blocks` * 128 bytes whose bytes 12..15 hold `declared`.
std::vector<std::uint8_t> Image(std::size_t padded, std::uint32_t declared)
{
    // Filler 0x5A keeps every byte outside the length field non-zero; images under 16 bytes have
    // no room for the field and stay all filler.
    std::vector<std::uint8_t> image(padded, 0x5A);
    if (padded >= 16)
        PutLittleEndian32(image.data() + 12, declared);
    return image;
}

TEST(BoxImageLength, CutsOnlyToAPlausibleLength)
{
    // The cases show the rule: the declared length is used only when it is at least 16, no more
    // than the padded size and inside the last 128-byte block; otherwise the padded size stands.
    // For 1024 bytes, 897 is kept but 896 = 1024 - 128 is not, and 15, 0, 129 and 0xFFFFFFFF fall
    // back.
    const struct {
        std::size_t padded;
        std::uint32_t declared;
        std::size_t expected;
    } cases[] = {
        {128, 100, 100},       {128, 128, 128},       {128, 16, 16},
        {128, 15, 128},        {128, 0, 128},         {128, 129, 128},
        {1024, 897, 897},      {1024, 896, 1024},     {2048, 2048, 2048},
        {3072, 3000, 3000},    {3072, 2944, 3072},    {3072, 0xFFFFFFFF, 3072},
        {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageLength(Image(c.padded, c.declared)), c.expected)
            << c.padded << " bytes declaring " << c.declared;
    // An image too short to hold the field at bytes 12..15 keeps its own length, 15 here.
    EXPECT_EQ(ImageLength(std::vector<std::uint8_t>(15, 0)), 15u);
}

TEST(BoxSample, CarriesItsLengthAndRepeats)
{
    // A sample carries its own size little-endian at bytes 12..15, so ImageLength gives exactly
    // that size; building it twice gives equal bytes, and small or zero sizes still come out at
    // the asked length.
    const auto sample = MakeSample(5000);
    ASSERT_EQ(sample.size(), 5000u);
    EXPECT_EQ(LittleEndian32(sample.data() + 12), 5000u);
    EXPECT_EQ(ImageLength(sample), 5000u);
    EXPECT_EQ(MakeSample(5000), sample);
    EXPECT_EQ(MakeSample(10).size(), 10u);
    EXPECT_TRUE(MakeSample(0).empty());
}

TEST(BoxLinePacer, HoldsEachByteForItsLineTime)
{
    using Clock = CLinePacer::Clock;
    const Clock::time_point t0{std::chrono::seconds(1000)};
    CLinePacer pacer(9600);
    EXPECT_TRUE(pacer.Paced());
    // 10 bits at 9600 baud.
    Clock::time_point release = pacer.Release(1, t0);
    // 1/960 s is 1041666.67 ns, truncated to whole nanoseconds.
    EXPECT_EQ(release, t0 + std::chrono::nanoseconds(1041666));
    // Each piece handed over when the one before has left, but woken 80 us late: the burst
    // still ends where its line time ends, 960 bytes in 1 s.
    for (std::size_t sent = 1; sent < 960; ++sent)
        release = pacer.Release(1, release + 80us);
    // Adding 960 rounded byte times would give 999999360 ns; landing on exactly 1 s shows the
    // release is worked out from the burst's total bytes since its start, and that the 80 us late
    // hand-overs, each shorter than a byte's line time, start no new burst.
    EXPECT_EQ(release, t0 + 1s);
    // Handed over early, bytes queue behind the ones still on the line.
    EXPECT_EQ(pacer.Release(96, t0 + 500ms), t0 + 1100ms);
}

TEST(BoxLinePacer, PausesLetTheLineFallIdle)
{
    using Clock = CLinePacer::Clock;
    const Clock::time_point t0{std::chrono::seconds(1000)};
    CLinePacer pacer(115200);
    const Clock::time_point end = pacer.Release(11520, t0);   // 1 s
    EXPECT_EQ(end, t0 + 1s);
    // Within one piece's line time (11 bytes, 955 us) the burst goes on; after a pause that
    // waited for an answer, a new one starts.
    EXPECT_EQ(pacer.Release(1152, end + 900us), t0 + 1100ms);
    // The 900 us gap is under the 955 us chunk time, so the burst grows to 12672 bytes ending at
    // 1.1 s. The next gap, 1.1 s to 1.105 s, is 5 ms, so a new burst starts at the hand-over:
    // 1.105 + 0.1 = 1.205 s.
    EXPECT_EQ(pacer.Release(1152, t0 + 1105ms), t0 + 1205ms);
}

TEST(BoxLinePacer, ChunksAreAboutAMillisecond)
{
    // The chunk is the bytes one millisecond of line carries, rounded down but at least one:
    // 115200 baud moves 11.52 bytes per ms, giving 11; 9600 and 300 baud give under one, so 1.
    EXPECT_EQ(CLinePacer(115200).ChunkBytes(), 11u);
    EXPECT_EQ(CLinePacer(9600).ChunkBytes(), 1u);
    EXPECT_EQ(CLinePacer(300).ChunkBytes(), 1u);
    const CLinePacer::Clock::time_point t{std::chrono::seconds(5)};
    // Baud 0 turns pacing off: any amount is released at the moment it is handed over.
    CLinePacer none(0);
    EXPECT_FALSE(none.Paced());
    EXPECT_EQ(none.Release(100000, t), t);
}

TEST(BoxLinePacer, LongTransfersDoNotOverflow)
{
    const CLinePacer::Clock::time_point t0{};
    CLinePacer pacer(4000000);
    // 4 GiB at 4 Mbaud: 10737.41824 s.
    EXPECT_EQ(pacer.Release(4294967296ull, t0), t0 + std::chrono::nanoseconds(10737418240000ll));
}

TEST(BoxFaultPlan, AppliesToTheFirstCopiesOfItsBlockOnly)
{
    BoxFaults faults;
    // Each fault is a block and a number of copies: the first answers asked for that block carry
    // the fault, later ones are Ack. loseAck makes block 6's first answer Silent, while LosesAckOf
    // keeps its own count, true once and then false.
    faults.nak = {2, 3};
    faults.cancel = {4, 1};
    faults.stray = {5, 2};
    faults.loseAck = {6, 1};
    CFaultPlan plan(faults);
    EXPECT_EQ(plan.AnswerFor(1), BlockAnswer::Ack);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(plan.AnswerFor(2), BlockAnswer::Nak);
    EXPECT_EQ(plan.AnswerFor(2), BlockAnswer::Ack);
    EXPECT_EQ(plan.AnswerFor(4), BlockAnswer::Cancel);
    EXPECT_EQ(plan.AnswerFor(4), BlockAnswer::Ack);
    EXPECT_EQ(plan.AnswerFor(5), BlockAnswer::Stray);
    EXPECT_EQ(plan.AnswerFor(5), BlockAnswer::Stray);
    EXPECT_EQ(plan.AnswerFor(5), BlockAnswer::Ack);
    EXPECT_EQ(plan.AnswerFor(6), BlockAnswer::Silent);
    EXPECT_EQ(plan.AnswerFor(6), BlockAnswer::Ack);
    EXPECT_TRUE(plan.LosesAckOf(6));
    EXPECT_FALSE(plan.LosesAckOf(6));
    EXPECT_FALSE(plan.LosesAckOf(2));
}

TEST(BoxFaultPlan, NoFaultsAnswerEverythingWithAck)
{
    BoxFaults faults;
    CFaultPlan plan(faults);
    // Block 0 is the default fault block, so an Ack for it shows that an unset fault touches no
    // block.
    for (std::uint32_t block : {0u, 1u, 2u, 300u}) {
        EXPECT_EQ(plan.AnswerFor(block), BlockAnswer::Ack);
        EXPECT_FALSE(plan.LosesAckOf(block));
    }
}

BoxParse Parse(std::vector<std::string> args, BoxOptions* options, std::string* error)
{
    // argv[0] holds the program name, as on a real command line, so parsing starts at the first
    // argument.
    std::vector<const char*> argv = {"vizedo-box"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return ParseBoxArguments(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(BoxOptionsParse, DefaultsServeAndPaceNothing)
{
    BoxOptions o;
    std::string error;
    // With no arguments every field keeps its default: baud 0 means no pacing and headerName stays
    // unset.
    ASSERT_EQ(Parse({}, &o, &error), BoxParse::Run) << error;
    EXPECT_EQ(o.com, 0);
    EXPECT_EQ(o.link, "");
    EXPECT_EQ(o.store, "");
    EXPECT_EQ(o.sendProtocol, UploadProtocol::Ymodem);
    EXPECT_EQ(o.quietMs, 3000u);
    EXPECT_EQ(o.offerMs, 1000u);
    EXPECT_EQ(o.baud, 0u);
    EXPECT_EQ(o.sampleSize, 10000u);
    EXPECT_FALSE(o.checksum);
    EXPECT_FALSE(o.faults.mute);
    EXPECT_EQ(o.faults.nak.block, 0u);
    EXPECT_FALSE(o.faults.headerName.has_value());
}

TEST(BoxOptionsParse, ReadsEveryOption)
{
    BoxOptions o;
    std::string error;
    // Both '--opt value' and '--opt=value' are read, 'block:copies' sets both parts while a bare
    // block gets one copy, and an empty header name is kept as a set but empty value, unlike the
    // unset default.
    ASSERT_EQ(Parse({"--com", "3", "--store", "/s", "--send", "/f", "--sample-size=77",
                     "--send-protocol", "xmodem", "--checksum", "--quiet", "250", "--offer",
                     "40", "--baud", "9600", "--mute", "--nak-block", "2:5", "--cancel-block",
                     "7", "--stray-block=3:2", "--lose-ack", "4", "--delay", "15",
                     "--announce-extra", "99", "--header-name", ""},
                    &o, &error),
              BoxParse::Run)
        << error;
    EXPECT_EQ(o.com, 3);
    EXPECT_EQ(o.store, "/s");
    EXPECT_EQ(o.sendFile, "/f");
    EXPECT_EQ(o.sampleSize, 77u);
    EXPECT_EQ(o.sendProtocol, UploadProtocol::Xmodem);
    EXPECT_TRUE(o.checksum);
    EXPECT_EQ(o.quietMs, 250u);
    EXPECT_EQ(o.offerMs, 40u);
    EXPECT_EQ(o.baud, 9600u);
    EXPECT_TRUE(o.faults.mute);
    EXPECT_EQ(o.faults.nak.block, 2u);
    EXPECT_EQ(o.faults.nak.copies, 5u);
    EXPECT_EQ(o.faults.cancel.block, 7u);
    EXPECT_EQ(o.faults.cancel.copies, 1u);
    EXPECT_EQ(o.faults.stray.block, 3u);
    EXPECT_EQ(o.faults.stray.copies, 2u);
    EXPECT_EQ(o.faults.loseAck.block, 4u);
    EXPECT_EQ(o.faults.delayMs, 15u);
    EXPECT_EQ(o.faults.announceExtra, 99u);
    EXPECT_EQ(o.faults.headerName, std::optional<std::string>(""));
}

TEST(BoxOptionsParse, HelpWinsOverEverythingElse)
{
    BoxOptions o;
    std::string error;
    // -h after an unknown option still yields Help, so the unknown option raises no error first.
    EXPECT_EQ(Parse({"--bogus", "-h"}, &o, &error), BoxParse::Help);
    EXPECT_EQ(Parse({"--help"}, &o, &error), BoxParse::Help);
}

TEST(BoxYmodemHeaderField, ReadsNameAndSize)
{
    const struct {
        std::string field;
        std::string name;
        std::optional<std::uint64_t> size;
    } cases[] = {
        {std::string("dump.wcs\0" "1500 17 100644\0", 24), "dump.wcs", 1500},
        {std::string("a.bin\0" "0\0", 8), "a.bin", 0},
        {std::string("a.bin\0" "12x\0", 10), "a.bin", std::nullopt},
        {std::string("a.bin\0\0", 7), "a.bin", std::nullopt},
        {std::string("a.bin\0" "99999999999999999999999\0", 30), "a.bin", std::nullopt},
        {std::string("\0" "5\0", 3), "", 5},
        {std::string("no-nul-at-all"), "no-nul-at-all", std::nullopt},
    };
    // Each field lies in 128 zeroed bytes; a case without a NUL is passed with its own length so
    // no terminator falls inside. The size is the decimal digits after the first NUL up to a space
    // or NUL, absent when empty, non-numeric, too large or missing.
    for (const auto& c : cases) {
        std::vector<std::uint8_t> field(128, 0);
        std::memcpy(field.data(), c.field.data(), c.field.size());
        const unsigned length = c.field.find('\0') == std::string::npos
                                    ? static_cast<unsigned>(c.field.size())
                                    : 128u;
        const YmodemHeader header = ParseYmodemHeader(field.data(), length);
        EXPECT_EQ(header.name, c.name);
        EXPECT_EQ(header.size, c.size) << c.name;
    }
}

TEST(BoxYmodemHeaderField, BuildsWhatItReadsInAsFewBytesAsFit)
{
    // 'dump.wcs', NUL, '1500 0 100644', NUL is 23 bytes; the two bytes checked after it show the
    // rest is zero.
    const auto field = BuildYmodemHeader("dump.wcs", 1500);
    ASSERT_EQ(field.size(), 128u);
    EXPECT_EQ(std::string(field.begin(), field.begin() + 25),
              std::string("dump.wcs\0" "1500 0 100644\0", 23) + std::string(2, '\0'));
    // Every name round-trips; lengths 0 to 114 fit a 128-byte header and 1000 needs 1024 bytes.
    for (std::size_t length : {0ul, 100ul, 113ul, 114ul, 1000ul}) {
        const std::string name(length, 'n');
        const auto built = BuildYmodemHeader(name, 7);
        EXPECT_EQ(built.size(), length + 10 <= 128 ? 128u : 1024u) << length;
        const YmodemHeader back = ParseYmodemHeader(built.data(), static_cast<unsigned>(built.size()));
        EXPECT_EQ(back.name, name);
        EXPECT_EQ(back.size, std::optional<std::uint64_t>(7));
    }
    // Too long for 1024 bytes: the name is cut, the size kept.
    const auto cut = BuildYmodemHeader(std::string(2000, 'x'), 123456);
    ASSERT_EQ(cut.size(), 1024u);
    const YmodemHeader back = ParseYmodemHeader(cut.data(), 1024);
    // Room for the name: 1024 bytes less the size field "123456 0 100644" and two NULs.
    EXPECT_EQ(back.name, std::string(1024 - 15 - 2, 'x'));
    EXPECT_EQ(back.size, std::optional<std::uint64_t>(123456));
}

TEST(BoxTransferRecord, FormatsOneLineWithTheNameLast)
{
    // Seconds run from the time given at construction to the time given to Line, printed with
    // three decimals: 50 s to 51.25 s gives 1.250.
    const CTransferRecord::Clock::time_point t0{std::chrono::seconds(50)};
    CTransferRecord record("ymodem", "download", t0);
    record.SetName("my file.wcs");
    record.CountBlock();
    record.CountBlock();
    record.CountRetry();
    // Size and crc32 describe the bytes passed to Line, 9 bytes with cbf43926 in lowercase hex;
    // with the name last, its space cannot split the fields before it.
    EXPECT_EQ(record.Line("ok", Text("123456789"), t0 + 1250ms),
              "transfer ymodem download result=ok size=9 crc32=cbf43926 blocks=2 retries=1 "
              "seconds=1.250 name=my file.wcs");
}

}  // namespace
