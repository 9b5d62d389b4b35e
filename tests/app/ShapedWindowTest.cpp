// The real program on a real X display (Xvfb, no window manager; without a compositor, and
// with one, xcompmgr, which shows the window's translucent pixels as they are): the skin's
// pure red parts show what lies behind the window, nothing of the key colour reaches the
// screen, and the window follows a drag with the mouse; at one and at two device pixels per
// pixel. Screenshots are kept under the build tree's artifacts/ folder.
#include "app/RegistryValue.h"
#include "skin/ResourcePaths.h"
#include "tests/app/ScreenSupport.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TestHome.h"
#include "tests/xfer/ChildProcess.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

namespace {

const QRgb kBackdrop = qRgb(0xC8, 0xB4, 0x78);

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// An X display of its own for one test, with a one-colour window covering the screen behind
// everything so that what shows through the window's shape is known.
class XDisplay {
public:
    bool Start()
    {
        m_server = std::make_unique<ChildProcess>(ChildLaunch{
            {FindProgram("Xvfb"), "-displayfd", "1", "-screen", "0", "1400x800x24", "-nolisten", "tcp"}, "", {}});
        for (int i = 0; i < 250 && m_display.empty(); ++i) {
            const std::string out = m_server->Stdout();
            if (out.find('\n') != std::string::npos)
                m_display = ":" + out.substr(0, out.find('\n'));
            else
                Pause(20);
        }
        if (m_display.empty())
            return false;
        const char colour[] = "#c8b478";
        m_backdrop = std::make_unique<ChildProcess>(ChildLaunch{
            {FindProgram("xmessage"), "-geometry", "1400x800+0+0", "-bg", colour, "-fg", colour, "-bw", "0", " "},
            "",
            {"DISPLAY=" + m_display}});
        return WaitForScreen([](const QImage& screen) { return screen.pixel(700, 400) == kBackdrop; });
    }

    // Runs an X client to its end; its standard output.
    std::string Run(std::vector<std::string> argv)
    {
        argv[0] = FindProgram(argv[0]);
        ChildProcess client(ChildLaunch{argv, "", {"DISPLAY=" + m_display}});
        EXPECT_EQ(client.Wait(15), 0) << argv[0] << ": " << client.Stderr();
        return client.Stdout();
    }

    QImage Screenshot(const std::string& path)
    {
        Run({"import", "-window", "root", path});
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }

    bool WaitForScreen(const std::function<bool(const QImage&)>& ready, const std::string& path = "")
    {
        const std::string shot = path.empty() ? m_scratch.Path("screen.png") : path;
        for (int i = 0; i < 50; ++i) {
            if (ready(Screenshot(shot)))
                return true;
            Pause(100);
        }
        return false;
    }

    Geometry WindowGeometry(const std::string& window)
    {
        Geometry g;
        std::stringstream lines(Run({"xdotool", "getwindowgeometry", "--shell", window}));
        for (std::string line; std::getline(lines, line);) {
            const auto value = [&](const char* name) { return std::atoi(line.c_str() + std::strlen(name)); };
            if (line.starts_with("X="))
                g.x = value("X=");
            else if (line.starts_with("Y="))
                g.y = value("Y=");
            else if (line.starts_with("WIDTH="))
                g.width = value("WIDTH=");
            else if (line.starts_with("HEIGHT="))
                g.height = value("HEIGHT=");
        }
        return g;
    }

    // A compositing manager on the display; false when it ended at its start.
    bool StartCompositor()
    {
        m_compositor = std::make_unique<ChildProcess>(ChildLaunch{{FindProgram("xcompmgr")}, "", {"DISPLAY=" + m_display}});
        Pause(300);
        return CompositorRunning();
    }

    bool CompositorRunning() { return m_compositor != nullptr && !m_compositor->Exited(); }
    std::string CompositorErrors() const { return m_compositor != nullptr ? m_compositor->Stderr() : ""; }

    const std::string& display() const { return m_display; }

private:
    TestHome m_scratch;
    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<ChildProcess> m_backdrop;
    std::unique_ptr<ChildProcess> m_compositor;
    std::string m_display;
};

struct ScreenCase {
    int skin;
    int bitmap;
    int scale;
    bool compositor;
};

void PrintTo(const ScreenCase& c, std::ostream* out)
{
    *out << "skin " << c.skin << " at scale " << c.scale << (c.compositor ? " with a compositor" : "");
}

class ShapedWindow : public testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override
    {
        if (FindProgram("Xvfb").empty())
            GTEST_SKIP() << "Xvfb is not installed: the window is not tried on a real display "
                            "(tools/install-deps installs it)";
        for (const char* tool : {"xdotool", "import", "xmessage", "xcompmgr"})
            ASSERT_FALSE(FindProgram(tool).empty()) << tool << " is missing: run tools/install-deps";
        home.MapCom(1, pty.slavePath());
        ASSERT_TRUE(x.Start()) << "Xvfb did not start";
        if (GetParam().compositor) {
            ASSERT_TRUE(x.StartCompositor()) << "xcompmgr ended: " << x.CompositorErrors();
        }
    }

    // Where the skin's pixel (x, y) lies on the screen.
    QPoint OnScreen(const Geometry& g, int px, int py) const
    {
        const int s = GetParam().scale;
        return {g.x + px * s, g.y + py * s};
    }

    TestHome home;
    PtyPair pty;
    XDisplay x;
};

TEST_P(ShapedWindow, ShowsWhatLiesBehindThroughTheSkinAndFollowsADrag)
{
    const ScreenCase c = GetParam();
    WriteRegistryValue(REGISTRY_KEY, "Program_Comm_SKIN", c.skin);
    ChildProcess program(ChildLaunch{{VIZEDO_PATH},
                                     "",
                                     {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + home.dir(),
                                      "QT_SCALE_FACTOR=" + std::to_string(c.scale)}});
    const std::string window =
        x.Run({"timeout", "10", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vizedo\\("});
    ASSERT_FALSE(window.empty()) << program.Stderr();
    const std::string id = window.substr(0, window.find('\n'));
    const Geometry g = x.WindowGeometry(id);
    ASSERT_EQ(g.width, 590 * c.scale);
    ASSERT_EQ(g.height, 300 * c.scale);

    const QImage skin(BitmapResourcePath(c.bitmap));
    ASSERT_EQ(skin.size(), QSize(590, 300));
    // The logo area holds no control: there the screen shows the skin itself.
    const QPoint origin = OnScreen(g, 0, 0);
    const auto painted = [&](const QImage& screen) { return SkinShown(screen, skin, origin, c.scale); };
    const std::string shot = QDir(ARTIFACTS_DIR)
                                 .filePath(QStringLiteral("window-skin%1-x%2%3.png")
                                               .arg(c.skin)
                                               .arg(c.scale)
                                               .arg(c.compositor ? "-composited" : ""))
                                 .toStdString();
    QDir().mkpath(ARTIFACTS_DIR);
    ASSERT_TRUE(x.WaitForScreen(painted, shot)) << "the skin never showed; see " << shot;
    const QImage screen = QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
    int seeThrough = 0;
    ASSERT_EQ(CheckSeeThrough(screen, skin, origin, c.scale, kBackdrop, &seeThrough), "") << "see " << shot;
    EXPECT_GT(seeThrough, 500 * c.scale * c.scale);

    // Drag by a point of the skin that no control covers.
    const QPoint grip = OnScreen(g, 160, 100);
    x.Run({"xdotool", "mousemove", "--sync", std::to_string(grip.x()), std::to_string(grip.y()), "mousedown", "1"});
    x.Run({"xdotool", "mousemove", "--sync", std::to_string(grip.x() + 40), std::to_string(grip.y() + 30)});
    x.Run({"xdotool", "mousemove", "--sync", std::to_string(grip.x() + 80), std::to_string(grip.y() + 60), "mouseup", "1"});
    // The window may still be working through the motions: wait for it to come to rest there.
    Geometry moved;
    for (int i = 0; i < 100; ++i) {
        moved = x.WindowGeometry(id);
        if (moved.x == g.x + 80 && moved.y == g.y + 60)
            break;
        Pause(50);
    }
    EXPECT_EQ(moved.x - g.x, 80);
    EXPECT_EQ(moved.y - g.y, 60);
    if (c.compositor) {
        EXPECT_TRUE(x.CompositorRunning()) << "xcompmgr ended: " << x.CompositorErrors();
    }
    program.Signal(SIGTERM);
    program.Wait(10);
}

INSTANTIATE_TEST_SUITE_P(Skins, ShapedWindow,
                         testing::Values(ScreenCase{0, 151, 1, false}, ScreenCase{1, 150, 1, false},
                                         ScreenCase{2, 152, 1, false}, ScreenCase{0, 151, 2, false},
                                         ScreenCase{1, 150, 2, false}, ScreenCase{2, 152, 2, false},
                                         ScreenCase{0, 151, 1, true}, ScreenCase{1, 150, 1, true},
                                         ScreenCase{2, 152, 1, true}, ScreenCase{2, 152, 2, true}),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                             return "Skin" + std::to_string(info.param.skin) + "Scale" +
                                    std::to_string(info.param.scale) + (info.param.compositor ? "Composited" : "");
                         });

}  // namespace
