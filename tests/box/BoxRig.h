// What the tests of vizedo-box set up: a private config dir, vizedo-box started in it as
// COM1 with a store folder, and vizedo-xfer run against it. Every wait is bounded, so a
// test fails instead of hanging; the children are killed when the rig goes.
#pragma once

#include "tests/support/TestHome.h"
#include "tests/xfer/ChildProcess.h"

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One "transfer ..." line of the box.
struct BoxReport {
    std::string protocol;
    std::string direction;
    std::string result;
    std::size_t size = 0;
    std::uint32_t crc32 = 0;
    unsigned blocks = 0;
    unsigned retries = 0;
    double seconds = 0;
    std::string name;
};

std::optional<BoxReport> ParseBoxReport(const std::string& line);

class BoxRig {
public:
    BoxRig();
    ~BoxRig();

    const TestHome& home() const { return m_home; }
    std::string Store() const { return m_home.Path("store"); }
    std::string LinkPath() const { return m_home.Path("dosdevices/com1"); }
    // A scratch folder in the config dir, created on demand.
    std::string Folder(const std::string& name) const;

    // Starts vizedo-box with --com 1 --store STORE and `args`; false when it did not report
    // ready within the guard time.
    bool StartBox(const std::vector<std::string>& args);
    ChildProcess& box() { return *m_box; }

    // vizedo-xfer on COM1 with `args`, its platform clock `clockSpeed` times faster.
    ChildLaunch Xfer(const std::vector<std::string>& args, unsigned clockSpeed = 1) const;

    // The box's first `count` transfer lines, waiting for them up to `seconds`.
    std::vector<BoxReport> AwaitReports(std::size_t count, int seconds = 60);

    // Ends the box with `signal` and checks that it exits with 0 and removes its link.
    void StopBox(int signal);

private:
    TestHome m_home;
    std::unique_ptr<ChildProcess> m_box;
};

// What vizedo-xfer writes to stderr once blocks flow, and once the end exchange begins.
inline constexpr const char* kProgressShown = " bytes ";
inline constexpr const char* kEndExchangeShown = "Wait a Moment....";

// Waits (at most `seconds`) until `child` has written `text` to stderr.
bool AwaitStderr(ChildProcess& child, const std::string& text, int seconds);

// A case of a parameterised test prints as its name in failure messages.
template <typename Case>
    requires requires(const Case& c) {
        { c.name } -> std::convertible_to<const char*>;
    }
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Names a parameterised test after the `name` of its case.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};
