// The real program under a Wayland compositor (a headless weston, through Qt's Wayland
// plugin), where a window's shape limits only its input: the skin's pure red parts must be
// drawn see-through. No pure red pixel may reach the screen, and weston's one-colour desktop
// must show through the window's rounded corners and its cut-outs. Screenshots are kept under
// the build tree's artifacts/ folder.
#include "app/RegistryValue.h"
#include "skin/ResourcePaths.h"
#include "tests/app/ScreenSupport.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TestHome.h"
#include "tests/xfer/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QRgb kDesktop = qRgb(0x5a, 0x6b, 0x7d);
const QRgb kKey = qRgb(255, 0, 0);
const QSize kScreen(1400, 800);

// A headless weston of its own for one test, its desktop one plain colour and without a
// panel, so that whatever is not the window is known.
class Weston {
public:
    explicit Weston(const std::string& runtimeDir) : m_runtimeDir(runtimeDir)
    {
        m_socket = "vizedo-test-" + std::to_string(getpid());
        WriteWholeFile(runtimeDir + "/weston.ini", "[core]\nidle-time=0\n[shell]\nbackground-color=0xff5a6b7d\n"
                                                   "panel-position=none\n");
        mkdir((runtimeDir + "/shots").c_str(), 0700);
    }

    // Empty once weston accepts clients and shows its desktop; else why it cannot run here.
    std::string Start()
    {
        m_server = std::make_unique<ChildProcess>(ChildLaunch{
            {FindProgram("weston"), "--backend=headless-backend.so", "--width=" + std::to_string(kScreen.width()),
             "--height=" + std::to_string(kScreen.height()), "--use-pixman", "--debug", "--idle-time=0",
             "--socket=" + m_socket, "--config=" + m_runtimeDir + "/weston.ini"},
            "",
            Environment()});
        const std::string socket = m_runtimeDir + "/" + m_socket;
        const bool listening = PollChild(*m_server, 15, [&] { return access(socket.c_str(), F_OK) == 0; });
        if (m_server->Exited())
            return "weston ended at its start: " + m_server->Stderr();
        if (!listening)
            return "weston never opened its socket " + socket;
        return {};
    }

    std::vector<std::string> Environment() const
    {
        return {"XDG_RUNTIME_DIR=" + m_runtimeDir, "WAYLAND_DISPLAY=" + m_socket};
    }

    // The whole screen as weston composes it, kept at `path`; null when it cannot be taken.
    QImage Screenshot(const std::string& path)
    {
        const QDir shots(QString::fromStdString(m_runtimeDir + "/shots"));
        for (const QString& old : shots.entryList(QDir::Files))
            QFile::remove(shots.filePath(old));
        ChildProcess shooter(ChildLaunch{{FindProgram("weston-screenshooter")}, shots.path().toStdString(), Environment()});
        EXPECT_EQ(shooter.Wait(15), 0) << "weston-screenshooter: " << shooter.Stderr();
        const QStringList taken = shots.entryList({QStringLiteral("*.png")}, QDir::Files);
        if (taken.size() != 1)
            return {};
        QFile::remove(QString::fromStdString(path));
        QFile::copy(shots.filePath(taken.front()), QString::fromStdString(path));
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }

    // Takes screenshots until `ready` holds of one (kept at `path`); that one, or null.
    QImage WaitForScreen(const std::function<bool(const QImage&)>& ready, const std::string& path)
    {
        for (int i = 0; i < 50; ++i) {
            const QImage screen = Screenshot(path);
            if (!screen.isNull() && ready(screen))
                return screen;
            Pause(100);
        }
        return {};
    }

private:
    std::string m_runtimeDir;
    std::string m_socket;
    std::unique_ptr<ChildProcess> m_server;
};

// The smallest rectangle holding every pixel that is not the desktop's.
QRect NotDesktop(const QImage& screen)
{
    QRect bounds;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (screen.pixel(x, y) != kDesktop)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

int CountKeyPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == kKey ? 1 : 0;
    }
    return count;
}

struct WaylandCase {
    int skin;
    int bitmap;
    int scale;
};

void PrintTo(const WaylandCase& c, std::ostream* out)
{
    *out << "skin " << c.skin << " at scale " << c.scale;
}

class WaylandWindow : public testing::TestWithParam<WaylandCase> {
protected:
    void SetUp() override
    {
        for (const char* tool : {"weston", "weston-screenshooter"}) {
            if (FindProgram(tool).empty())
                GTEST_SKIP() << tool << " is not installed: the window is not tried under Wayland "
                                        "(tools/install-deps installs weston)";
        }
        home.MapCom(1, pty.slavePath());
        const std::string why = weston.Start();
        if (!why.empty())
            GTEST_SKIP() << "weston cannot run here, the window is not tried under Wayland: " << why;
        // The desktop is drawn by weston's shell client, a moment after the socket opens.
        const std::string shot = home.Path("desktop.png");
        ASSERT_FALSE(weston.WaitForScreen([](const QImage& s) { return NotDesktop(s).isEmpty(); }, shot).isNull())
            << "weston's desktop never showed in one plain colour; see " << shot;
    }

    TestHome home;
    PtyPair pty;
    Weston weston{home.dir()};
};

TEST_P(WaylandWindow, ShowsTheDesktopThroughTheSkinAndNoKeyColour)
{
    const WaylandCase c = GetParam();
    WriteRegistryValue(REGISTRY_KEY, "Program_Comm_SKIN", c.skin);
    std::vector<std::string> env = weston.Environment();
    env.insert(env.end(), {"QT_QPA_PLATFORM=wayland", "QT_SCALE_FACTOR=" + std::to_string(c.scale)});
    ChildProcess program(ChildLaunch{{VIZEDO_PATH}, "", env});

    const QImage skin(BitmapResourcePath(c.bitmap));
    ASSERT_EQ(skin.size(), QSize(590, 300));
    const QSize window = skin.size() * c.scale;
    // The skin's outline touches all four sides of the window, so the pixels that are not the
    // desktop's span exactly the window once it is fully drawn.
    const auto shown = [&](const QImage& screen) {
        const QRect bounds = NotDesktop(screen);
        return bounds.size() == window && SkinShown(screen, skin, bounds.topLeft(), c.scale);
    };
    QDir().mkpath(ARTIFACTS_DIR);
    const std::string shot =
        QDir(ARTIFACTS_DIR).filePath(QStringLiteral("wayland-skin%1-x%2.png").arg(c.skin).arg(c.scale)).toStdString();
    const QImage screen = weston.WaitForScreen(shown, shot);
    ASSERT_FALSE(screen.isNull()) << "the window never showed its skin whole; see " << shot << "\n" << program.Stderr();
    EXPECT_EQ(CountKeyPixels(screen), 0) << "pure red pixels reached the screen; see " << shot;
    int seeThrough = 0;
    EXPECT_EQ(CheckSeeThrough(screen, skin, NotDesktop(screen).topLeft(), c.scale, kDesktop, &seeThrough), "")
        << "see " << shot;
    EXPECT_GT(seeThrough, 500 * c.scale * c.scale);
    program.Signal(SIGTERM);
    program.Wait(10);
}

INSTANTIATE_TEST_SUITE_P(Skins, WaylandWindow,
                         testing::Values(WaylandCase{0, 151, 1}, WaylandCase{1, 150, 1}, WaylandCase{2, 152, 1},
                                         WaylandCase{2, 152, 2}),
                         [](const testing::TestParamInfo<WaylandCase>& info) {
                             return "Skin" + std::to_string(info.param.skin) + "Scale" +
                                    std::to_string(info.param.scale);
                         });

}  // namespace
