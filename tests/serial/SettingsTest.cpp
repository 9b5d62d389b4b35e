// Default line configuration, value tables and the "Serial.ini" settings file.
#include "tests/serial/SerialFixture.h"

#include "serial/ValueTables.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <utility>

namespace {

// Compares the raw bytes, so the bit fields count as well as the named members.
bool SameDcb(const DCB& a, const DCB& b)
{
    return std::memcmp(&a, &b, sizeof(DCB)) == 0;
}

// The key lines of `text` as (key, value), in file order.
std::vector<std::pair<std::string, std::string>> KeyLines(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> keys;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Strips a trailing carriage return, so a file with CRLF line ends gives the same keys.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto equals = line.find('=');
        // Lines without '=', such as section headers and comments, are skipped; only the first '='
        // splits, so a value may itself hold one.
        if (equals != std::string::npos)
            keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return keys;
}

// A session with no message target, used only to load and save settings in the test's own config
// dir.
class SettingsTest : public testing::Test {
protected:
    TestHome home;
    CCommSession session{nullptr};
};

}  // namespace

TEST(DefaultDcb, HoldsTheDefaultLineAndPackedFlags)
{
    const DCB& d = g_dcbDefault;
    EXPECT_EQ(d.DCBlength, 28u);
    EXPECT_EQ(d.BaudRate, 115200u);
    EXPECT_EQ(d.XonLim, 256);
    EXPECT_EQ(d.XoffLim, 256);
    EXPECT_EQ(d.ByteSize, 8);
    EXPECT_EQ(d.Parity, NOPARITY);
    EXPECT_EQ(d.StopBits, ONESTOPBIT);
    EXPECT_EQ(d.XonChar, 0x11);
    EXPECT_EQ(d.XoffChar, 0x13);
    EXPECT_EQ(d.ErrorChar, 0x00);
    EXPECT_EQ(d.EofChar, 0x1A);
    EXPECT_EQ(d.EvtChar, 0x10);
    DWORD flags = 0;
    // Offset 8 is past the two 4-byte fields DCBlength and BaudRate; the packed flag bits there
    // are compared as one word.
    std::memcpy(&flags, reinterpret_cast<const unsigned char*>(&d) + 8, sizeof flags);
    EXPECT_EQ(flags, 0x1011u);
}

TEST(DefaultDcb, SeedsEveryNewPort)
{
    CCommPort port;
    EXPECT_EQ(port.m_nPort, -1);
    EXPECT_EQ(port.m_bOpen, 0);
    EXPECT_EQ(port.m_hPort, nullptr);
    EXPECT_TRUE(SameDcb(port.m_dcb, g_dcbDefault));
}

TEST(ValueTables, ListNamesAndValuesInOrder)
{
    using Rows = std::vector<std::pair<std::string, int>>;
    // Turning each table into (name, value) pairs checks both columns and the row order in one
    // comparison.
    auto rows = [](std::span<const ValueRow> table) {
        Rows out;
        for (const auto& row : table)
            out.emplace_back(row.name, row.value);
        return out;
    };
    EXPECT_EQ(rows(g_portTable), (Rows{{"COM1", 1}, {"COM2", 2}, {"COM3", 3}, {"COM4", 4},
                                       {"COM5", 5}, {"COM6", 6}, {"COM7", 7}, {"COM8", 8},
                                       {"COM9", 9}}));
    EXPECT_EQ(rows(g_baudTable),
              (Rows{{"110", 110}, {"300", 300}, {"600", 600}, {"1200", 1200}, {"2400", 2400},
                    {"4800", 4800}, {"9600", 9600}, {"14400", 14400}, {"19200", 19200},
                    {"38400", 38400}, {"57600", 57600}, {"115200", 115200}}));
    EXPECT_EQ(rows(g_dataBitsTable),
              (Rows{{"4 bit", 4}, {"5 bit", 5}, {"6 bit", 6}, {"7 bit", 7}, {"8 bit", 8}}));
    EXPECT_EQ(rows(g_stopBitsTable), (Rows{{"1 bit", 0}, {"1.5 bit", 1}, {"2 bit", 2}}));
    // The names stand as the table spells them, and the values are not in ascending order, so a
    // row's index and its value differ here.
    EXPECT_EQ(rows(g_parityTable), (Rows{{"None", 0}, {"Event", 2}, {"Odd", 1},
                                         {"Marque", 3}, {"Espace", 4}}));
}

TEST(ValueTables, FindRowGivesTheFirstRowWithTheValue)
{
    // FindRow returns a row index, not the value: in g_parityTable the value 2 sits in row 1 and
    // the value 1 in row 2.
    EXPECT_EQ(FindRow(g_parityTable, 2), 1);
    EXPECT_EQ(FindRow(g_parityTable, 1), 2);
    EXPECT_EQ(FindRow(g_baudTable, 14400), 7);
    EXPECT_EQ(FindRow(g_portTable, 1), 0);
    EXPECT_EQ(FindRow(g_baudTable, 12345), -1);
    EXPECT_EQ(FindRow(g_portTable, -1), -1);
    const ValueRow twice[] = {{"a", 5}, {"b", 7}, {"c", 7}};
    // The value 7 is in rows 1 and 2; the first match wins.
    EXPECT_EQ(FindRow(twice, 7), 1);
}

// One settings file and what loading it must yield: the port number, and the default DCB as
// changed by `expect`.
struct LoadCase {
    const char* name;
    const char* file;   // nullptr: no file at all
    int port;
    void (*expect)(DCB&);   // turns the default into the expected configuration
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoadSettingsTest : public SettingsTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSettingsTest, ReadsTheFiveLineValuesOntoTheDefault)
{
    const LoadCase& c = GetParam();
    if (c.file != nullptr)
        home.WriteFile("Serial.ini", c.file);
    // What the session held before must not leak into the loaded configuration.
    session.m_pPort->m_dcb.fOutX = 1;
    // fOutX, XonLim and BaudRate each differ from g_dcbDefault, so any of them surviving the load
    // shows up in SameDcb.
    session.m_pPort->m_dcb.XonLim = 7;
    session.m_pPort->m_dcb.BaudRate = 300;

    // Returns 1 in every case, the missing file included.
    EXPECT_EQ(session.LoadSettings("Serial.ini"), 1);

    DCB expected = g_dcbDefault;
    c.expect(expected);
    // Without an Id key the port comes out as 1, although a fresh session saves Id=-1.
    EXPECT_EQ(session.m_pPort->m_nPort, c.port);
    EXPECT_TRUE(SameDcb(session.m_pPort->m_dcb, expected));
}

// ParityCheck keeps only bit zero: 3 gives 1 and 2 gives 0. DataBits keeps the low eight bits: 264
// & 0xFF is 8, the default, so nothing changes. The "[com]" case shows section and key names match
// without regard to case. Another section alone, or the flow-control and character keys, change
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadSettingsTest,
    testing::Values(
        LoadCase{"Missing", nullptr, 1, [](DCB&) {}},
        LoadCase{"OtherSectionOnly", "[PORT]\nId=5\nBaudRate=300\n", 1, [](DCB&) {}},
        LoadCase{"OnlyBaudRate", "[COM]\nBaudRate=9600\n", 1, [](DCB& d) { d.BaudRate = 9600; }},
        LoadCase{"AllKeys",
                 "[COM]\nId=3\nBaudRate=14400\nDataBits=7\nStopBits=2\nParity=2\nParityCheck=1\n",
                 3,
                 [](DCB& d) {
                     // Each of the five line keys replaces one field; ParityCheck=1 turns on
                     // fParity and Parity=2 is expected to load as EVENPARITY.
                     d.BaudRate = 14400;
                     d.ByteSize = 7;
                     d.StopBits = TWOSTOPBITS;
                     d.Parity = EVENPARITY;
                     d.fParity = 1;
                 }},
        LoadCase{"DataBitsKeepLowEightBits", "[COM]\nDataBits=264\n", 1, [](DCB&) {}},
        LoadCase{"ParityCheckKeepsBitZero", "[com]\nparitycheck=3\n", 1,
                 [](DCB& d) { d.fParity = 1; }},
        LoadCase{"ParityCheckTwoIsOff", "[COM]\nParityCheck=2\n", 1, [](DCB&) {}},
        LoadCase{"UncheckedValuesStay", "[COM]\nId=12\nDataBits=3\nParity=260\n", 12,
                 [](DCB& d) {
                     // Values are not checked against the tables: port 12 and 3 data bits pass as
                     // given, and Parity=260 is cut to a byte, 260 - 256 = 4.
                     d.ByteSize = 3;
                     d.Parity = 4;
                 }},
        LoadCase{"FlowAndCharactersNeverRead",
                 "[COM]\nfOutX=1\nfInX=1\nfDtrControl=0\nfRtsControl=2\nXonChar=65\n"
                 "EofChar=0\nXonLim=5\nfOutxCtsFlow=1\n",
                 1, [](DCB&) {}}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, SaveWritesAllSixKeysInOrder)
{
    // A fresh session writes its port number -1 as Id, together with the default line values.
    EXPECT_EQ(session.SaveSettings("Serial.ini"), 1);
    using Keys = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(KeyLines(home.ReadFile("Serial.ini")),
              (Keys{{"Id", "-1"}, {"BaudRate", "115200"}, {"DataBits", "8"}, {"StopBits", "0"},
                    {"Parity", "0"}, {"ParityCheck", "0"}}));
}

TEST_F(SettingsTest, SaveWritesTheChosenValues)
{
    DCB dcb = g_dcbDefault;
    dcb.BaudRate = 9600;
    dcb.ByteSize = 7;
    dcb.StopBits = TWOSTOPBITS;
    // FindRow finds a row holding EVENPARITY, so its value is EVENPARITY again; it is saved as
    // "2".
    dcb.Parity = static_cast<BYTE>(g_parityTable[FindRow(g_parityTable, EVENPARITY)].value);
    ASSERT_EQ(session.m_pPort->SetPortConfig(4, dcb), 1);
    EXPECT_EQ(session.SaveSettings("Serial.ini"), 1);
    using Keys = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(KeyLines(home.ReadFile("Serial.ini")),
              (Keys{{"Id", "4"}, {"BaudRate", "9600"}, {"DataBits", "7"}, {"StopBits", "2"},
                    {"Parity", "2"}, {"ParityCheck", "0"}}));
}

TEST_F(SettingsTest, ParityCheckThreeIsSavedBackAsOne)
{
    // Bit zero of 3 loads as fParity = 1, and only that bit is written back.
    home.WriteFile("Serial.ini", "[COM]\nParityCheck=3\n");
    session.LoadSettings("Serial.ini");
    EXPECT_EQ(session.SaveSettings("Serial.ini"), 1);
    const auto keys = KeyLines(home.ReadFile("Serial.ini"));
    EXPECT_NE(std::find(keys.begin(), keys.end(),
                        std::pair<std::string, std::string>{"ParityCheck", "1"}),
              keys.end());
}

// Only the six keys are saved, so fOutX and fDtrControl come back at their defaults while baud
// rate, parity and the parity check survive.
TEST_F(SettingsTest, SavedSettingsLoadBackWithDefaultFlowControl)
{
    DCB dcb = g_dcbDefault;
    dcb.BaudRate = 57600;
    dcb.Parity = MARKPARITY;
    dcb.fParity = 1;
    dcb.fOutX = 1;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    session.m_pPort->SetPortConfig(7, dcb);
    ASSERT_EQ(session.SaveSettings("Serial.ini"), 1);

    // A second session shows the values come from the file, not from anything the first one held.
    CCommSession reloaded(nullptr);
    reloaded.LoadSettings("Serial.ini");
    DCB expected = g_dcbDefault;
    expected.BaudRate = 57600;
    expected.Parity = MARKPARITY;
    expected.fParity = 1;
    EXPECT_EQ(reloaded.m_pPort->m_nPort, 7);
    EXPECT_TRUE(SameDcb(reloaded.m_pPort->m_dcb, expected));
}

TEST_F(SettingsTest, SaveKeepsEveryOtherLineOfTheFile)
{
    home.WriteFile("Serial.ini",
                   "; written by hand\n[Other]\nName=box\n[COM]\nId=2\nExtra=7\n[Last]\nx=1\n");
    // Loading first gives Id=2; the rewrite keeps that value as well as the comment, the other
    // sections and the unknown Extra key.
    session.LoadSettings("Serial.ini");
    ASSERT_EQ(session.SaveSettings("Serial.ini"), 1);
    const std::string text = home.ReadFile("Serial.ini");
    for (const char* kept : {"; written by hand", "[Other]", "Name=box", "Extra=7", "[Last]", "x=1"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    EXPECT_NE(text.find("Id=2"), std::string::npos);
}

// A settings change that never reached the disk must not be reported as saved.
TEST_F(SettingsTest, SaveReportsAFileThatCannotBeWritten)
{
    // The folder does not exist, so the file cannot be created.
    const std::string unwritable = home.Path("no-such-dir/Serial.ini");
    EXPECT_EQ(session.SaveSettings(unwritable.c_str()), 0);
}
