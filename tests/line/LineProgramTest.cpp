// vizedo-line as a program: bytes cross both ways, noise follows its seed in the direction
// asked for, the trace tells exactly what happened, and ends may go away and come back.
#include "tests/line/LineRig.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;

namespace {

// One trace line split into words: the leading time is discarded, then where and event are kept,
// and every word after them stays in words as text.
struct TraceLine {
    std::string where;   // "a>b", "b>a", "a" or "b"
    std::string event;
    std::vector<std::string> words;
};

std::vector<TraceLine> ReadTrace(const std::string& path)
{
    std::vector<TraceLine> lines;
    std::ifstream in(path);
    // An empty or short line still adds a TraceLine, with empty fields, so indexes into the result
    // follow the file's lines one for one.
    for (std::string text; std::getline(in, text);) {
        std::istringstream words(text);
        std::string time;
        TraceLine line;
        words >> time >> line.where >> line.event;
        for (std::string word; words >> word;)
            line.words.push_back(word);
        lines.push_back(line);
    }
    return lines;
}

// Words are read as base-16 text, so "ff" gives 255; std::stoul throws on a word with no hex
// digits, which fails the test.
std::uint8_t Hex(const std::string& word)
{
    return static_cast<std::uint8_t>(std::stoul(word, nullptr, 16));
}

// The bytes the trace says were delivered in direction `where`.
std::string Delivered(const std::vector<TraceLine>& trace, const std::string& where)
{
    std::string bytes;
    for (const TraceLine& line : trace) {
        if (line.where == where && line.event == "out") {
            for (const std::string& word : line.words)
                bytes.push_back(static_cast<char>(Hex(word)));
        }
    }
    return bytes;
}

// The sender's bytes with the trace's faults applied: what the far end must have received.
std::string WithFaults(const std::string& sent, const std::vector<TraceLine>& trace,
                       const std::string& where)
{
    std::string out;
    // next is the first sender index not yet copied. Fault lines must come in rising index order
    // with indexes inside sent. Example: sent "ABCD" with a drop at 1 gives "A" and then "CD", so
    // "ACD".
    std::size_t next = 0;
    for (const TraceLine& line : trace) {
        if (line.where != where || (line.event != "flip" && line.event != "drop" && line.event != "insert"))
            continue;
        // The first word is the fault's index in the sender's bytes; copying up to it and skipping
        // it means that a drop adds nothing in its place.
        const std::size_t index = std::stoul(line.words.at(0));
        out.append(sent, next, index - next);
        next = index + 1;
        // For a flip the third word is the byte that went out instead; for an insert the second
        // word is the extra byte, which arrives before the original.
        if (line.event == "flip")
            out.push_back(static_cast<char>(Hex(line.words.at(2))));
        else if (line.event == "insert")
            out += std::string(1, static_cast<char>(Hex(line.words.at(1)))) + sent[index];
    }
    out.append(sent, next);
    return out;
}

std::vector<std::string> FaultLines(const std::vector<TraceLine>& trace)
{
    std::vector<std::string> faults;
    // Faults of every direction are collected, so a test can check both that they appear and where
    // they appear.
    for (const TraceLine& line : trace) {
        if (line.event == "flip" || line.event == "drop" || line.event == "insert") {
            std::string text = line.where + " " + line.event;
            for (const std::string& word : line.words)
                text += " " + word;
            faults.push_back(text);
        }
    }
    return faults;
}

class LineProgramTest : public testing::Test {
protected:
    std::string A() const { return home.Path("a"); }
    std::string B() const { return home.Path("b"); }
    std::string Trace() const { return home.Path("trace"); }

    // Waits (hang guard only) until the trace holds a line with `where` and `event`.
    bool AwaitTrace(const std::string& where, const std::string& event)
    {
        // The whole trace file is read again on each poll, so a line written at any time is found.
        // The wait is bounded by 20 and ends early if the line exits.
        return PollChild(rig.line(), 20, [&] {
            for (const TraceLine& line : ReadTrace(Trace()))
                if (line.where == where && line.event == event)
                    return true;
            return false;
        });
    }

    TestHome home;
    LineRig rig;
};

}  // namespace

TEST_F(LineProgramTest, CarriesBothWaysUnchangedAndTracesWhatItDelivers)
{
    ASSERT_TRUE(rig.Start({"--a", A(), "--b", B(), "--trace", Trace()}));
    // The program announces both ends on one ready line, in the order a then b.
    EXPECT_EQ(rig.line().Stdout(), "ready " + A() + " " + B() + "\n");
    const std::string there = NoiseBytes(5000, 1);
    const std::string back = NoiseBytes(3000, 2);
    {
        TerminalPeer a(A());
        TerminalPeer b(B());
        a.Send(there);
        b.Send(back);
        EXPECT_TRUE(b.Receive(there.size()) == there);
        EXPECT_TRUE(a.Receive(back.size()) == back);
        // After the exact counts have arrived, 200 ms of silence on both ends shows that nothing
        // extra was delivered.
        EXPECT_EQ(a.ReceiveUntilQuiet(200ms) + b.ReceiveUntilQuiet(200ms), "");
    }
    EXPECT_EQ(rig.Stop(), 0) << rig.line().Stderr();
    // symlink_status checks the link itself, so a dangling link left after the line stops would
    // still count as present.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(A())));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(B())));
    const auto trace = ReadTrace(Trace());
    EXPECT_TRUE(Delivered(trace, "a>b") == there);
    EXPECT_TRUE(Delivered(trace, "b>a") == back);
    // Without noise options the trace must list no fault at all.
    EXPECT_TRUE(FaultLines(trace).empty());
}

// Noise on a to b only, after a clean start of 1000 bytes: what arrives is the bytes sent
// with exactly the faults the trace lists, and the same seed lists the same faults again.
TEST_F(LineProgramTest, NoiseFollowsItsSeedInTheDirectionAskedFor)
{
    const std::string there = NoiseBytes(20000, 3);
    const std::string back = NoiseBytes(2000, 4);
    std::vector<std::string> faults[2];
    // Two full runs with the same seed, 11. The trace is removed first so that lines from the
    // first run cannot mix into the second, and each run gets a fresh rig.
    for (auto& seen : faults) {
        std::filesystem::remove(Trace());
        LineRig run;
        ASSERT_TRUE(run.Start({"--a", A(), "--b", B(), "--trace", Trace(), "--seed", "11",
                               "--flip", "0.02", "--drop", "0.005", "--insert", "0.005",
                               "--faults", "a-to-b", "--faults-after", "1000"}));
        std::string received;
        {
            TerminalPeer a(A());
            TerminalPeer b(B());
            a.Send(there);
            b.Send(back);
            // Drops and inserts make the arriving length unknown, so b reads until 500 ms of quiet
            // instead of reading a count.
            received = b.ReceiveUntilQuiet(500ms);
            EXPECT_TRUE(a.Receive(back.size()) == back);
        }
        EXPECT_EQ(run.Stop(), 0);
        const auto trace = ReadTrace(Trace());
        // --faults-after 1000 leaves the first 1000 bytes untouched.
        EXPECT_EQ(received.substr(0, 1000), there.substr(0, 1000));
        EXPECT_TRUE(received == WithFaults(there, trace, "a>b"));
        EXPECT_TRUE(received == Delivered(trace, "a>b"));
        seen = FaultLines(trace);
        // 19000 noisy bytes at a total rate of 0.02 + 0.005 + 0.005 = 0.03 give about 570 faults,
        // so 300 is a loose floor.
        EXPECT_GT(seen.size(), 300u);
        // --faults a-to-b must keep every fault in that direction, while back still arrives whole
        // at a.
        for (const std::string& fault : seen)
            EXPECT_TRUE(fault.starts_with("a>b ")) << fault;
    }
    EXPECT_EQ(faults[0], faults[1]);
}

// A program may close its port and open it again, at either end, while the line runs.
TEST_F(LineProgramTest, EitherEndMayCloseAndOpenAgain)
{
    ASSERT_TRUE(rig.Start({"--a", A(), "--b", B()}));
    // b stays open across both sessions of a, so closing and reopening one end does not disturb
    // the other.
    auto b = std::make_unique<TerminalPeer>(B());
    {
        TerminalPeer a(A());
        a.Send("one");
        EXPECT_EQ(b->Receive(3), "one");
    }
    {
        TerminalPeer a(A());
        a.Send("two");
        EXPECT_EQ(b->Receive(3), "two");
        // b is replaced while the line runs, and the new b can send at once.
        b = std::make_unique<TerminalPeer>(B());
        b->Send("three");
        EXPECT_EQ(a.Receive(5), "three");
    }
    // No reopening may end the line.
    EXPECT_FALSE(rig.line().Exited());
}

// vizedo-box's pty, say: the line opens it by path, drops what it would send there while it is
// gone, and opens it again when the path leads to a terminal once more.
TEST_F(LineProgramTest, AnAttachedDeviceThatGoesAwayIsOpenedAgainWhenItIsBack)
{
    const std::string device = home.Path("box");
    auto box = std::make_unique<PtyPair>();
    // The line is pointed at a symlink to a pty's slave, so the device can vanish and reappear at
    // the same path.
    std::filesystem::create_symlink(box->slavePath(), device);
    ASSERT_TRUE(rig.Start({"--a", A(), "--b-device", device, "--trace", Trace()}));
    TerminalPeer a(A());
    a.Send("first");
    EXPECT_EQ(box->Receive(5, 20s), (std::vector<unsigned char>{'f', 'i', 'r', 's', 't'}));
    box->Send("reply");
    EXPECT_EQ(a.Receive(5), "reply");

    // Closing the pty and removing the link must be traced as b going away; bytes a sends while b
    // is gone are traced as lost on a>b and are not held back for later.
    box.reset();
    std::filesystem::remove(device);
    ASSERT_TRUE(AwaitTrace("b", "away"));
    a.Send("gone");
    ASSERT_TRUE(AwaitTrace("a>b", "lost"));

    // A new pty behind the same path must be traced as back before anything is sent; only bytes
    // sent after that arrive, so "gone" never reaches the new box.
    box = std::make_unique<PtyPair>();
    std::filesystem::create_symlink(box->slavePath(), device);
    ASSERT_TRUE(AwaitTrace("b", "back"));
    a.Send("second");
    EXPECT_EQ(box->Receive(6, 20s), (std::vector<unsigned char>{'s', 'e', 'c', 'o', 'n', 'd'}));
    EXPECT_EQ(rig.Stop(), 0);
}

TEST_F(LineProgramTest, RefusesWhatItCannotDoWithTheReason)
{
    home.WriteFile("taken", "a file");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Exit statuses group the refusals: 2 for the command line, 3 for an end that cannot be used,
    // 4 for a trace that cannot be created. Each message must appear on stderr.
    const Case cases[] = {
        {{"--a", A()}, 2, "both ends are needed"},
        {{"--a", A(), "--b", B(), "--drop", "-1"}, 2, "--drop takes a probability"},
        {{"--a", home.Path("taken"), "--b", B()}, 3, "is not a symbolic link"},
        {{"--a", A(), "--b-device", home.Path("missing")}, 3, "cannot open"},
        {{"--a", A(), "--b", B(), "--trace", home.Path("no/such/trace")}, 4, "cannot create the trace"},
    };
    for (const Case& c : cases) {
        ChildLaunch launch;
        launch.argv = {VIZEDO_LINE_PATH};
        launch.argv.insert(launch.argv.end(), c.args.begin(), c.args.end());
        ChildProcess line(launch);
        EXPECT_EQ(line.Wait(30), c.status) << c.says;
        EXPECT_NE(line.Stderr().find(c.says), std::string::npos) << line.Stderr();
    }
    // The refused run leaves the regular file named as end a as it was.
    EXPECT_EQ(home.ReadFile("taken"), "a file");
    ChildLaunch help;
    help.argv = {VIZEDO_LINE_PATH, "--help"};
    ChildProcess helped(help);
    EXPECT_EQ(helped.Wait(30), 0);
    EXPECT_NE(helped.Stdout().find("Usage: vizedo-line"), std::string::npos);
}
