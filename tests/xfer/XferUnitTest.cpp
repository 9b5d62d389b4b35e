/*
 * Tests the transfer tool's argument parsing, the mapping of result codes to exit statuses and
 * message text, the progress meter's output, and the start-wait limit. Parse calls the parser with
 * a built argument list. Drive and the wait test capture the meter's output in an open_memstream
 * buffer. The time points are set from a default-constructed epoch, so rates, time left and waited
 * seconds come out the same on each run. The StartWait test runs under a ScopedClockSpeed, so its
 * durations are read in platform time.
 */
#include "protocol/Messages.h"
#include "protocol/Status.h"
#include "tests/messaging/ScopedClockSpeed.h"
#include "tools/vizedo-xfer/ProgressMeter.h"
#include "tools/vizedo-xfer/StartWait.h"
#include "tools/vizedo-xfer/XferOptions.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Takes the arguments by value so a program name can be put in front, giving the argv shape the
// parser expects; args.data() stays valid for the whole call.
ParseOutcome Parse(std::vector<const char*> args, XferOptions* options, std::string* error)
{
    args.insert(args.begin(), "vizedo-xfer");
    return ParseXferArguments(static_cast<int>(args.size()), args.data(), options, error);
}

}  // namespace

TEST(XferOptions, ReadsEveryOption)
{
    XferOptions o;
    std::string error;
    // ASSERT stops the test on a failed parse, so the field checks never read a half-filled
    // struct; the streamed error shows the parser's message. Both "--port=3" and "--port 3" forms
    // appear here.
    ASSERT_EQ(Parse({"upload", "--protocol", "ymodem", "--port=3", "--baud", "9600", "--data",
                     "7", "--parity", "mark", "--stop", "2", "--start-timeout", "30", "/tmp/in"},
                    &o, &error),
              ParseOutcome::Run)
        << error;
    EXPECT_EQ(o.direction, XferDirection::Upload);
    EXPECT_EQ(o.protocol, PROTOCOL_YMODEM);
    EXPECT_EQ(o.port, 3);
    EXPECT_EQ(o.baud, 9600u);
    EXPECT_EQ(o.dataBits, 7u);
    // Named values are stored as constants: "mark" becomes MARKPARITY and "--stop 2" becomes
    // TWOSTOPBITS, not the literal 2.
    EXPECT_EQ(o.parity, unsigned(MARKPARITY));
    EXPECT_EQ(o.stopBits, unsigned(TWOSTOPBITS));
    EXPECT_EQ(o.startTimeout, 30u);
    EXPECT_EQ(o.target, "/tmp/in");
}

TEST(XferOptions, LeavesUnsetValuesToTheSettingsFile)
{
    XferOptions o;
    std::string error;
    ASSERT_EQ(Parse({"download", "--device", "/dev/pts/9", "--protocol", "xmodem", "f.bin"}, &o,
                    &error),
              ParseOutcome::Run);
    EXPECT_EQ(o.direction, XferDirection::Download);
    EXPECT_EQ(o.protocol, PROTOCOL_XMODEM);
    EXPECT_EQ(o.device, "/dev/pts/9");
    // Every numeric option not given stays zero. With --device given, port stays zero too.
    EXPECT_FALSE(o.port || o.baud || o.dataBits || o.parity || o.stopBits || o.startTimeout);
}

TEST(XferOptions, HelpWinsOverEverythingElse)
{
    XferOptions o;
    std::string error;
    // Help is returned even though "--bogus" would otherwise be refused.
    EXPECT_EQ(Parse({"download", "--bogus", "--help"}, &o, &error), ParseOutcome::Help);
    EXPECT_EQ(Parse({"-h"}, &o, &error), ParseOutcome::Help);
}

struct BadArgs {
    std::vector<const char*> args;
    const char* message;
};

class XferBadOptions : public testing::TestWithParam<BadArgs> {};

TEST_P(XferBadOptions, AreRefusedWithAMessage)
{
    XferOptions o;
    std::string error;
    EXPECT_EQ(Parse(GetParam().args, &o, &error), ParseOutcome::Error);
    // Only a fragment of the message must appear, so wording around it may change.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Each row pairs arguments with a required error fragment: missing or unknown command, protocol or
// file, a spare argument, values on both sides of a range (--port 0 and 10, --data 4 and 9,
// --start-timeout 0 and 1000001), trailing junk such as "1x" and "5s", --port with --device, an
// empty "--device=", an option with no value at the end, and an unknown option.
INSTANTIATE_TEST_SUITE_P(
    Table, XferBadOptions,
    testing::Values(
        BadArgs{{}, "missing command"},
        BadArgs{{"send", "--protocol", "xmodem", "f"}, "unknown command 'send'"},
        BadArgs{{"download", "f"}, "missing --protocol"},
        BadArgs{{"download", "--protocol", "zmodem", "f"}, "bad --protocol 'zmodem'"},
        BadArgs{{"download", "--protocol", "xmodem"}, "missing FILE"},
        BadArgs{{"download", "--protocol", "xmodem", "a", "b"}, "unexpected argument 'b'"},
        BadArgs{{"download", "--protocol", "xmodem", "--port", "0", "f"}, "bad --port '0'"},
        BadArgs{{"download", "--protocol", "xmodem", "--port", "10", "f"}, "bad --port '10'"},
        BadArgs{{"download", "--protocol", "xmodem", "--port", "1x", "f"}, "bad --port '1x'"},
        BadArgs{{"download", "--protocol", "xmodem", "--port", "1", "--device", "/dev/x", "f"},
                "exclude each other"},
        BadArgs{{"download", "--protocol", "xmodem", "--baud", "-5", "f"}, "bad --baud '-5'"},
        BadArgs{{"download", "--protocol", "xmodem", "--baud", "0", "f"}, "bad --baud '0'"},
        BadArgs{{"download", "--protocol", "xmodem", "--data", "4", "f"}, "bad --data '4'"},
        BadArgs{{"download", "--protocol", "xmodem", "--data", "9", "f"}, "bad --data '9'"},
        BadArgs{{"download", "--protocol", "xmodem", "--parity", "Event", "f"}, "bad --parity"},
        BadArgs{{"download", "--protocol", "xmodem", "--stop", "1.5", "f"}, "bad --stop '1.5'"},
        BadArgs{{"download", "--protocol", "xmodem", "--device=", "f"}, "--device needs a path"},
        BadArgs{{"download", "--protocol", "xmodem", "f", "--baud"}, "--baud needs a value"},
        BadArgs{{"download", "--protocol", "xmodem", "--start-timeout", "0", "f"},
                "bad --start-timeout '0' (1 to 1000000 seconds)"},
        BadArgs{{"download", "--protocol", "xmodem", "--start-timeout", "1000001", "f"},
                "bad --start-timeout '1000001'"},
        BadArgs{{"download", "--protocol", "xmodem", "--start-timeout", "5s", "f"},
                "bad --start-timeout '5s'"},
        BadArgs{{"download", "--protocol", "xmodem", "--speed", "9", "f"}, "unknown option --speed"}));

// A null text means ResultText returns null for that code in that direction.
struct ResultRow {
    std::uint16_t code;
    int status;
    const char* download;
    const char* upload;
};

class XferResults : public testing::TestWithParam<ResultRow> {};

TEST_P(XferResults, MapToTheirStatusAndWords)
{
    const ResultRow& row = GetParam();
    EXPECT_EQ(ExitStatusForResult(row.code), row.status);
    // Turns null into "(none)" so both sides compare as strings and a failure prints readably.
    auto text = [](const char* t) { return std::string(t ? t : "(none)"); };
    EXPECT_EQ(text(ResultText(row.code, XferDirection::Download)), text(row.download));
    EXPECT_EQ(text(ResultText(row.code, XferDirection::Upload)), text(row.upload));
}

// Success gives 0 and different words per direction. The four named failures give 10 to 13. Other
// codes, such as a bad reply or a timeout, share 14 with no text.
INSTANTIATE_TEST_SUITE_P(
    Table, XferResults,
    testing::Values(
        ResultRow{RESULT_SUCCESS, 0, "Download Success!!", "Upload Success"},
        ResultRow{RESULT_NO_HANDSHAKE, 10, "SetTop Power Off and On", "SetTop Power Off and On"},
        ResultRow{RESULT_STOPPED, 11, "Stopped", "Stopped"},
        ResultRow{RESULT_NO_DATA, 12, "No Send Data", "No Send Data"},
        ResultRow{RESULT_MODEL_CHECK, 13, "Model Version Check", "Model Version Check"},
        ResultRow{STATUS_BAD_REPLY, 14, nullptr, nullptr},
        ResultRow{COMM_TIMEOUT, 14, nullptr, nullptr}));

TEST(XferResults, EveryFailureHasItsOwnStatus)
{
    std::vector<int> statuses;
    for (std::uint16_t code : {RESULT_NO_HANDSHAKE, RESULT_STOPPED, RESULT_NO_DATA, RESULT_MODEL_CHECK})
        statuses.push_back(ExitStatusForResult(code));
    for (int fixed : {EXIT_XFER_SUCCESS, EXIT_XFER_NO_RESULT, EXIT_XFER_USAGE, EXIT_XFER_PORT,
                      EXIT_XFER_FILE, EXIT_XFER_NOT_NAMED, EXIT_XFER_SETUP, EXIT_XFER_LINE_LOST,
                      EXIT_XFER_UNKNOWN_RESULT})
        statuses.push_back(fixed);
    std::sort(statuses.begin(), statuses.end());
    // After sorting, equal statuses would sit next to each other; adjacent_find finding no pair
    // proves that all of them differ.
    EXPECT_EQ(std::adjacent_find(statuses.begin(), statuses.end()), statuses.end());
}

namespace {

std::string Drive(bool interactive, const std::vector<std::pair<std::uint32_t, int>>& steps,
                  std::uint32_t total)
{
    char* text = nullptr;
    std::size_t size = 0;
    // open_memstream grows a malloc'd buffer that text and size describe only after fclose; the
    // caller must free it.
    std::FILE* out = open_memstream(&text, &size);
    CProgressMeter meter(out, interactive);
    auto start = CProgressMeter::Clock::time_point{};
    for (auto [done, ms] : steps)
        meter.Update(done, total, start + std::chrono::milliseconds(ms));
    // Finish runs before fclose so its last output lands in the buffer.
    meter.Finish();
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

}  // namespace

TEST(ProgressMeter, ShowsBytesPercentRateAndTimeLeft)
{
    // Worked case: the first line has no rate yet. Then 20000 bytes arrive in 2000 ms, giving
    // 10000 B/s. The 80000 bytes left take 8 s, shown as 0:08. 21000 of 101000 bytes is 20.8%,
    // shown as 20, so the percentage is truncated.
    std::string out = Drive(false, {{1000, 0}, {21000, 2000}}, 101000);
    EXPECT_EQ(out, "1000 / 101000 bytes   0%\n"
                   "21000 / 101000 bytes  20%  10000 B/s  0:08 left\n");
}

TEST(ProgressMeter, WritesOneLinePerTenthWhenNotATerminal)
{
    std::vector<std::pair<std::uint32_t, int>> steps;
    // Adds 128 bytes per 128 ms, a steady 1000 B/s.
    for (std::uint32_t done = 128; done <= 10240; done += 128)
        steps.push_back({done, static_cast<int>(done)});
    steps.push_back({10368, 10368});   // a padded last block above 100 % adds no line
    std::string out = Drive(false, steps, 10240);
    // Eleven lines: the first update at 1% (128 of 10240), then one line at each tenth from 10% to
    // 100%.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 11);
    EXPECT_TRUE(out.starts_with("128 / 10240 bytes   1%\n1024 / 10240 bytes  10%")) << out;
    EXPECT_TRUE(out.ends_with("10240 / 10240 bytes 100%  1000 B/s  0:00 left\n")) << out;
}

// The limit is platform time: on a clock 1000 times faster, 5 s pass in 5 ms of real time.
TEST(StartWait, LimitPassesInPlatformTimeWhileWaitingOnly)
{
    using namespace std::chrono_literals;
    ScopedClockSpeed speed(1000);
    // Default-constructed time point used as the epoch.
    const CStartWait::Clock::time_point start{};
    CStartWait limited(5);
    EXPECT_FALSE(limited.Waiting());
    // Before Begin, nothing expires, however late.
    EXPECT_FALSE(limited.Expired(start + 1h));   // not begun
    limited.Begin(start);
    EXPECT_TRUE(limited.Waiting());
    EXPECT_FALSE(limited.Expired(start + 4999us));
    // At speed 1000, 4999 us is 4.999 platform seconds: not yet 5, and truncated to 4 whole
    // seconds.
    EXPECT_EQ(limited.SecondsWaited(start + 4999us), 4u);
    EXPECT_TRUE(limited.Expired(start + 5ms));
    EXPECT_EQ(limited.SecondsWaited(start + 75ms), 75u);
    limited.End();
    EXPECT_FALSE(limited.Waiting());
    // After End the limit no longer applies.
    EXPECT_FALSE(limited.Expired(start + 1h));

    // With no limit, the wait never expires but still counts as waiting.
    CStartWait unlimited(std::nullopt);
    unlimited.Begin(start);
    EXPECT_FALSE(unlimited.Expired(start + 1h));
    EXPECT_TRUE(unlimited.Waiting());
}

// The wait for the box is counted on a terminal only, once a second, on the line that the
// progress then takes over.
TEST(ProgressMeter, CountsTheWaitOnATerminalOnly)
{
    for (bool interactive : {true, false}) {
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        CProgressMeter meter(out, interactive);
        // Repeated seconds (0, 0 and 1, 1) are drawn once each; 75 s shows as 1:15.
        for (unsigned long long seconds : {0ULL, 0ULL, 1ULL, 1ULL, 75ULL})
            meter.ShowWaited(seconds);
        meter.Update(50, 100, CProgressMeter::Clock::time_point{});
        meter.Finish();
        std::fclose(out);
        const std::string result(text, size);
        std::free(text);
        if (interactive)
            EXPECT_EQ(result, "\rwaiting for the box: 0:00\033[K\rwaiting for the box: 0:01\033[K"
                              "\rwaiting for the box: 1:15\033[K\r50 / 100 bytes  50%\033[K\n");
        else
            EXPECT_EQ(result, "50 / 100 bytes  50%\n");
    }
}

TEST(ProgressMeter, RedrawsInPlaceOnATerminalAndIgnoresZeroTotals)
{
    // The repeated zero is drawn once, giving three \r redraws; the single newline comes from
    // Finish. 100 bytes in 2 s is 50 B/s.
    std::string out = Drive(true, {{0, 0}, {0, 0}, {50, 1000}, {100, 2000}}, 100);
    // Output is unchecked; the call only has to run with a zero total on a terminal.
    Drive(true, {{5, 0}}, 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\r'), 3);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_TRUE(out.ends_with("100 / 100 bytes 100%  50 B/s  0:00 left\033[K\n")) << out;
    EXPECT_EQ(Drive(false, {{5, 0}, {9, 10}}, 0), "");
}
