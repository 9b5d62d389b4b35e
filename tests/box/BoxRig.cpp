/*
 * Implements the rig declared in BoxRig.h. It launches vizedo-box as COM1 with a store folder and
 * waits for its ready line. It builds vizedo-xfer launches that share the same VIZEDO_HOME and use
 * port 1. It parses the box's "transfer" lines into BoxReport values, and it stops the box while
 * checking its exit status and that its link is gone. Every wait goes through PollChild with a
 * bound in seconds. StartBox must run before box(), AwaitReports or StopBox, since those
 * dereference m_box.
 */
#include "tests/box/BoxRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>

namespace {

constexpr int kReadySeconds = 30;

// Returns, in order, every line of `text` that begins with `prefix`, without its newline.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(prefix))
            lines.push_back(line);
    }
    return lines;
}

}  // namespace

// The first three words must be "transfer", the protocol and the direction, and the line must hold
// " name=", or the result is nullopt. Key=value words before the name fill the fields, unknown
// keys are skipped, and absent keys keep their defaults. crc32 is read as hex. For example,
// "transfer ymodem download result=ok size=3 crc32=1a2b name=a b.wcs" gives the name "a b.wcs". A
// numeric key with a non-numeric value makes std::stoul or std::stod throw.
std::optional<BoxReport> ParseBoxReport(const std::string& line)
{
    BoxReport r;
    std::istringstream in(line);
    std::string word;
    in >> word >> r.protocol >> r.direction;
    if (word != "transfer")
        return std::nullopt;
    const std::size_t name = line.find(" name=");
    if (name == std::string::npos)
        return std::nullopt;
    // 6 is the length of " name=", so the name runs from just past it to the end of the line and
    // may hold spaces.
    r.name = line.substr(name + 6);
    // Stopping at the first word that starts with "name=" keeps the words of a name with spaces
    // from being read as keys.
    while (in >> word && !word.starts_with("name=")) {
        const std::size_t eq = word.find('=');
        const std::string key = word.substr(0, eq);
        const std::string value = word.substr(eq + 1);
        if (key == "result")
            r.result = value;
        else if (key == "size")
            r.size = std::stoul(value);
        else if (key == "crc32")
            r.crc32 = static_cast<std::uint32_t>(std::stoul(value, nullptr, 16));
        else if (key == "blocks")
            r.blocks = static_cast<unsigned>(std::stoul(value));
        else if (key == "retries")
            r.retries = static_cast<unsigned>(std::stoul(value));
        else if (key == "seconds")
            r.seconds = std::stod(value);
    }
    return r;
}

BoxRig::BoxRig() = default;

BoxRig::~BoxRig() = default;

std::string BoxRig::Folder(const std::string& name) const
{
    std::string path = m_home.Path(name);
    std::filesystem::create_directories(path);
    return path;
}

// The fixed --com 1 and --store options come before `args`. Ready means stdout is exactly "ready
// LINK\n", so any other output, even with the ready line in it, counts as not ready within
// kReadySeconds. A second call replaces the box held in m_box.
bool BoxRig::StartBox(const std::vector<std::string>& args)
{
    ChildLaunch launch;
    launch.argv = {VIZEDO_BOX_PATH, "--com", "1", "--store", Store()};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.env.push_back("VIZEDO_HOME=" + m_home.dir());
    m_box = std::make_unique<ChildProcess>(launch);
    const std::string expected = "ready " + LinkPath() + "\n";
    const bool ready =
        PollChild(*m_box, kReadySeconds, [this, &expected] { return m_box->Stdout() == expected; });
    EXPECT_TRUE(ready) << "box said: " << m_box->Stdout() << m_box->Stderr();
    return ready;
}

// --port 1 is appended after `args` to match the box's --com 1. With a clockSpeed of 0 or 1 no
// VIZEDO_CLOCK_SPEED is set.
ChildLaunch BoxRig::Xfer(const std::vector<std::string>& args, unsigned clockSpeed) const
{
    ChildLaunch launch;
    launch.argv = {VIZEDO_XFER_PATH};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.argv.insert(launch.argv.end(), {"--port", "1"});
    launch.env.push_back("VIZEDO_HOME=" + m_home.dir());
    if (clockSpeed > 1)
        launch.env.push_back("VIZEDO_CLOCK_SPEED=" + std::to_string(clockSpeed));
    return launch;
}

// Each poll re-reads the box's whole stdout, so the result holds every transfer line seen, which
// may be more than `count`. A line that fails to parse is reported as a test failure and dropped,
// so the result can be shorter than `count`.
std::vector<BoxReport> BoxRig::AwaitReports(std::size_t count, int seconds)
{
    std::vector<std::string> lines;
    PollChild(*m_box, seconds, [&] {
        lines = Lines(m_box->Stdout(), "transfer ");
        return lines.size() >= count;
    });
    EXPECT_GE(lines.size(), count) << "box said: " << m_box->Stdout() << m_box->Stderr();
    std::vector<BoxReport> reports;
    for (const std::string& line : lines) {
        auto report = ParseBoxReport(line);
        EXPECT_TRUE(report.has_value()) << line;
        if (report)
            reports.push_back(*report);
    }
    return reports;
}

// Needs a box started by StartBox. The link must be gone by the time the box has exited.
void BoxRig::StopBox(int signal)
{
    m_box->Signal(signal);
    EXPECT_EQ(m_box->Wait(30), 0) << m_box->Stderr();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(LinkPath())));
}

// The text may appear anywhere in all the stderr written so far. The result is PollChild's, false
// when time ran out.
bool AwaitStderr(ChildProcess& child, const std::string& text, int seconds)
{
    return PollChild(child, seconds,
                [&] { return child.Stderr().find(text) != std::string::npos; });
}
