// The bench's pieces without a line: port lists, options, SHA-256, JSON text, report lines
// and the ports a run names.
#include "protocol/Messages.h"
#include "tests/support/TestHome.h"
#include "tests/xfer/ChildProcess.h"
#include "tools/vizedo-xfer/BenchPlan.h"
#include "tools/vizedo-xfer/JsonText.h"
#include "tools/vizedo-xfer/PortList.h"
#include "tools/vizedo-xfer/ReportWriter.h"
#include "tools/vizedo-xfer/Sha256.h"
#include "tools/vizedo-xfer/XferOptions.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The parser reads argv, so a program name is put first and the test's arguments become argv[1]
// onward.
ParseOutcome Parse(std::vector<const char*> args, XferOptions* options, std::string* error)
{
    args.insert(args.begin(), "vizedo-xfer");
    return ParseXferArguments(static_cast<int>(args.size()), args.data(), options, error);
}

// One row of the port-list table: the text and the list it must give, or nullopt when the text
// must be refused.
struct ListCase {
    const char* text;
    std::optional<std::vector<int>> ports;
};

}  // namespace

class PortLists : public testing::TestWithParam<ListCase> {};

TEST_P(PortLists, ExpandInTheOrderWritten)
{
    // 99 is passed as the highest port accepted, so "99" passes and "100" is refused.
    EXPECT_EQ(ParsePortList(GetParam().text, 99), GetParam().ports) << GetParam().text;
}

// Rows cover a single port, ranges kept in the order written (9,3-3,12 stays unsorted), a one-port
// range and the upper bound. The rest must be refused: empty text, zero, a port above the bound, a
// descending range, an empty item, open range ends, a space, two dashes and non-digits.
INSTANTIATE_TEST_SUITE_P(
    Table, PortLists,
    testing::Values(ListCase{"1", std::vector<int>{1}},
                    ListCase{"1-4,7", std::vector<int>{1, 2, 3, 4, 7}},
                    ListCase{"9,3-3,12", std::vector<int>{9, 3, 12}},
                    ListCase{"99", std::vector<int>{99}},
                    ListCase{"", std::nullopt}, ListCase{"0", std::nullopt},
                    ListCase{"100", std::nullopt}, ListCase{"4-2", std::nullopt},
                    ListCase{"1,,2", std::nullopt}, ListCase{"1-", std::nullopt},
                    ListCase{"-3", std::nullopt}, ListCase{"1 ,2", std::nullopt},
                    ListCase{"1-2-3", std::nullopt}, ListCase{"x", std::nullopt}));

TEST(BenchOptions, ReadPortsDevicesReportAndRepeat)
{
    XferOptions o;
    std::string error;
    // --ports and --port both add to one list, so 1-3 followed by 7 gives 1, 2, 3, 7.
    ASSERT_EQ(Parse({"download", "--protocol", "ymodem", "--ports", "1-3", "--port", "7",
                     "--report", "r.jsonl", "--count", "2", "f"},
                    &o, &error),
              ParseOutcome::Run)
        << error;
    EXPECT_EQ(o.ports, (std::vector<int>{1, 2, 3, 7}));
    EXPECT_FALSE(o.port);   // several ports: no single one
    EXPECT_EQ(o.report, "r.jsonl");
    EXPECT_TRUE(o.repeat);  // --count implies it
    EXPECT_EQ(o.count, 2u);

    XferOptions d;
    // --device accepts both the separate form and the '=' form, and each occurrence appends a
    // device.
    ASSERT_EQ(Parse({"upload", "--protocol", "xmodem", "--device", "/a", "--device=/b",
                     "--repeat", "f"},
                    &d, &error),
              ParseOutcome::Run)
        << error;
    EXPECT_EQ(d.devices, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_TRUE(d.device.empty());
    EXPECT_TRUE(d.repeat);
    // --repeat without --count leaves the count unset.
    EXPECT_FALSE(d.count);
}

TEST(BenchOptions, BadOnesAreRefusedWithAMessage)
{
    // Each row pairs arguments with a fragment the error must contain. find checks for a
    // substring, so the full message may carry more text.
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
        {{"download", "--protocol", "xmodem", "--ports", "3-1", "f"}, "bad --ports '3-1'"},
        {{"download", "--protocol", "xmodem", "--ports", "1", "--device", "/x", "f"},
         "exclude each other"},
        {{"download", "--protocol", "xmodem", "--count", "0", "f"}, "bad --count '0'"},
        {{"download", "--protocol", "xmodem", "--report=", "f"}, "--report needs a file name"},
    };
    for (const auto& [args, message] : cases) {
        XferOptions o;
        std::string error;
        EXPECT_EQ(Parse(args, &o, &error), ParseOutcome::Error) << message;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

// FIPS 180-4 examples, a message that fills the last block exactly to its length field, and
// one fed in pieces across block edges.
TEST(Sha256, MatchesKnownDigests)
{
    // The 55- and 64-byte messages sit at the padding edges. 55 bytes plus the 0x80 byte and the
    // 8-byte length fill one 64-byte block exactly, while 64 bytes need a second block for the
    // padding.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [message, digest] : cases) {
        CSha256 whole;
        whole.Add(message.data(), message.size());
        EXPECT_EQ(whole.HexDigest(), digest) << message.size();
        CSha256 pieces;
        // Feeding 37 bytes at a time puts chunk edges away from block edges: the second chunk,
        // bytes 37 to 73, crosses the edge at 64. min shortens the last chunk, and for the empty
        // message the loop does not run.
        for (std::size_t i = 0; i < message.size(); i += 37)
            pieces.Add(message.data() + i, std::min<std::size_t>(37, message.size() - i));
        EXPECT_EQ(pieces.HexDigest(), digest) << message.size();
    }
}

TEST(Sha256, OfAFileAndOfNoFile)
{
    TestHome home;
    home.WriteFile("abc", "abc");
    EXPECT_EQ(FileSha256(home.Path("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A missing file gives an empty string instead of a digest.
    EXPECT_EQ(FileSha256(home.Path("missing")), "");
    EXPECT_EQ(FileSha256(home.dir()), "");   // a folder is no file
}

TEST(JsonText, EscapesWhatJsonForbidsAndReplacesBadUtf8)
{
    EXPECT_EQ(JsonString("plain/path.bin"), "\"plain/path.bin\"");
    // Quote, backslash, newline and tab become two-character escapes.
    EXPECT_EQ(JsonString("a\"b\\c\nd\te"), "\"a\\\"b\\\\c\\nd\\te\"");
    EXPECT_EQ(JsonString(std::string("\x01\x1f\x7f", 3)), "\"\\u0001\\u001f\\u007f\"");
    // Valid two-, three- and four-byte UTF-8 sequences pass through unchanged.
    EXPECT_EQ(JsonString("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa6"),
              "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa6\"");
    // A lone continuation byte, a cut sequence, an overlong form, a surrogate.
    EXPECT_EQ(JsonString("a\x80z"), "\"a\\ufffdz\"");
    // A sequence cut off by the end of the text yields one replacement.
    EXPECT_EQ(JsonString("a\xc3"), "\"a\\ufffd\"");
    // Here each byte gets its own replacement, giving two for the two-byte overlong form and three
    // for the encoded surrogate.
    EXPECT_EQ(JsonString("\xc0\xaf"), "\"\\ufffd\\ufffd\"");
    EXPECT_EQ(JsonString("\xed\xa0\x80"), "\"\\ufffd\\ufffd\\ufffd\"");
}

TEST(ReportLine, HoldsEveryFieldInOrder)
{
    TransferOutcome o;
    o.status = 0;
    o.result = "Download Success!!";
    o.port = 3;
    o.device = "/dev/ttyUSB0";
    o.file = "fw \"1\".wcs";
    o.bytes = 102400;
    o.sha256 = "ab";
    o.seconds = 9.87654;
    o.retries = 2;
    o.started = std::chrono::system_clock::time_point(std::chrono::milliseconds(1796551459250));
    // seconds is rounded to three decimals (9.87654 becomes 9.877), and started is printed in UTC
    // with milliseconds. The quotes in the file name are escaped, and every field comes in a fixed
    // order.
    EXPECT_EQ(ReportLine(o, XferDirection::Download, PROTOCOL_YMODEM),
              "{\"port\":3,\"device\":\"/dev/ttyUSB0\",\"direction\":\"download\","
              "\"protocol\":\"ymodem\",\"file\":\"fw \\\"1\\\".wcs\",\"bytes\":102400,"
              "\"sha256\":\"ab\",\"result\":\"Download Success!!\",\"status\":0,"
              "\"seconds\":9.877,\"retries\":2,\"started\":\"2026-12-06T10:04:19.250Z\"}");
    // An absent port and an empty sha256 must be written as JSON null, not as 0 or an empty
    // string.
    o.port.reset();
    o.sha256.clear();
    const std::string failed = ReportLine(o, XferDirection::Upload, PROTOCOL_XMODEM);
    EXPECT_NE(failed.find("\"port\":null,"), std::string::npos) << failed;
    EXPECT_NE(failed.find("\"sha256\":null,"), std::string::npos) << failed;
    EXPECT_NE(failed.find("\"direction\":\"upload\",\"protocol\":\"xmodem\""), std::string::npos);
}

TEST(ReportWriter, AppendsAndRefusesWhatCannotBeWritten)
{
    TestHome home;
    home.WriteFile("r.jsonl", "{\"earlier\":1}\n");
    std::string error;
    {
        // The inner scope destroys the writer before the file is read back.
        CReportWriter report;
        ASSERT_TRUE(report.Open(home.Path("r.jsonl"), &error)) << error;
        TransferOutcome o;
        ASSERT_TRUE(report.Write(o, XferDirection::Download, PROTOCOL_XMODEM, &error)) << error;
    }
    const std::string text = home.ReadFile("r.jsonl");
    // Open appends, so the earlier line stays first, and a default outcome begins with a null
    // port.
    EXPECT_TRUE(text.starts_with("{\"earlier\":1}\n{\"port\":null,")) << text;
    // A folder and a path under missing folders both fail to open, and the message names the path
    // that failed.
    for (const std::string& bad : {home.dir(), home.Path("no/such/folder/r.jsonl")}) {
        CReportWriter report;
        EXPECT_FALSE(report.Open(bad, &error));
        EXPECT_NE(error.find("cannot write the report " + bad + ": "), std::string::npos) << error;
    }
}

class BenchPlanTest : public testing::Test {
protected:
    XferOptions Options(XferDirection direction, int protocol, const std::string& target)
    {
        XferOptions o;
        o.direction = direction;
        o.protocol = protocol;
        o.target = target;
        return o;
    }
    TestHome m_home;
};

TEST_F(BenchPlanTest, UploadsGetNamesOfTheirOwnPerPort)
{
    // With several ports, an upload's target gets -COMn before its extension, or -COMn.bin when it
    // has none. So dump becomes dump-COM1.bin and fw.BIN becomes fw-COM2.BIN.
    XferOptions x = Options(XferDirection::Upload, PROTOCOL_XMODEM, m_home.Path("dump"));
    x.ports = {1, 2};
    std::vector<XferPort> ports;
    std::string error;
    ASSERT_EQ(PlanPorts(x, &ports, &error), PlanOutcome::Ready) << error;
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].target, m_home.Path("dump-COM1.bin"));
    EXPECT_EQ(ports[1].target, m_home.Path("dump-COM2.bin"));
    x.target = m_home.Path("fw.BIN");
    ASSERT_EQ(PlanPorts(x, &ports, &error), PlanOutcome::Ready) << error;
    EXPECT_EQ(ports[1].target, m_home.Path("fw-COM2.BIN"));

    // In this Y-Modem upload with devices, the target is a folder. Each device gets a subfolder
    // named after the last component of its path, and PlanPorts creates that subfolder.
    XferOptions y = Options(XferDirection::Upload, PROTOCOL_YMODEM, m_home.Path("in"));
    y.devices = {m_home.Path("a/pc1"), m_home.Path("b/pc2")};
    ASSERT_EQ(PlanPorts(y, &ports, &error), PlanOutcome::Ready) << error;
    EXPECT_EQ(ports[0].target, m_home.Path("in/pc1"));
    EXPECT_EQ(ports[1].name, "pc2");
    EXPECT_FALSE(ports[1].numbered);
    EXPECT_TRUE(std::filesystem::is_directory(m_home.Path("in/pc2")));

    XferOptions one = Options(XferDirection::Upload, PROTOCOL_XMODEM, m_home.Path("dump"));
    one.ports = {4};
    one.port = 4;
    ASSERT_EQ(PlanPorts(one, &ports, &error), PlanOutcome::Ready) << error;
    EXPECT_EQ(ports.at(0).target, m_home.Path("dump"));   // one port: the name as given
}

TEST_F(BenchPlanTest, TheSameDeviceTwiceIsRefused)
{
    // Port 1 is listed twice and refused. The message shows the device COM1 resolved to even
    // though only COM2 is mapped here.
    m_home.MapCom(2, "/dev/null");
    std::filesystem::create_symlink("/dev/null", m_home.Path("other-name"));
    XferOptions o = Options(XferDirection::Download, PROTOCOL_YMODEM, "f");
    std::vector<XferPort> ports;
    std::string error;
    o.ports = {1, 2, 1};
    EXPECT_EQ(PlanPorts(o, &ports, &error), PlanOutcome::BadArguments);
    EXPECT_EQ(error, "COM1 and COM1 are the same device (/dev/ttyS0): give each box its own "
                     "port, once");
    o.ports.clear();
    // Two different paths that lead to the same device are refused too. The message names each one
    // by its last component.
    o.devices = {"/dev/null", m_home.Path("other-name")};
    EXPECT_EQ(PlanPorts(o, &ports, &error), PlanOutcome::BadArguments);
    EXPECT_NE(error.find("null and other-name are the same device (/dev/null)"),
              std::string::npos) << error;
    // Different devices whose last components match are refused, because the names taken from them
    // would clash.
    o.devices = {m_home.Path("x/pc"), m_home.Path("y/pc")};
    EXPECT_EQ(PlanPorts(o, &ports, &error), PlanOutcome::BadArguments);
    EXPECT_NE(error.find("two devices are called pc"), std::string::npos) << error;
}

TEST_F(BenchPlanTest, AnUploadFolderThatCannotBeMadeIsRefused)
{
    // A file in place of the upload folder makes in/COM1 impossible to create, so PlanPorts
    // reports BadFolder with that path.
    m_home.WriteFile("in", "a file, not a folder");
    XferOptions o = Options(XferDirection::Upload, PROTOCOL_YMODEM, m_home.Path("in"));
    o.ports = {1, 2};
    std::vector<XferPort> ports;
    std::string error;
    EXPECT_EQ(PlanPorts(o, &ports, &error), PlanOutcome::BadFolder);
    EXPECT_NE(error.find("cannot make the folder " + m_home.Path("in/COM1")), std::string::npos)
        << error;
}
