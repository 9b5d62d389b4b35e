/*
 * Test helpers: finding a program along PATH, sleeping, and comparing a screenshot with a skin
 * image in which pure red (kKey) marks the parts meant to be see-through.
 */
#include "tests/app/ScreenSupport.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

const QRgb kKey = qRgb(255, 0, 0);

}  // namespace

std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // If PATH is unset, /usr/bin:/bin is searched instead; folders are tried in order and the
    // first executable match wins.
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string CheckSeeThrough(const QImage& screen, const QImage& skin, QPoint origin, int scale, QRgb backdrop,
                            int* seeThrough)
{
    *seeThrough = 0;
    for (int py = 0; py < skin.height(); ++py) {
        for (int px = 0; px < skin.width(); ++px) {
            // d walks the scale-by-scale block of device pixels that one skin pixel covers: at
            // scale 2, d = 0..3 gives offsets (0,0), (1,0), (0,1), (1,1).
            for (int d = 0; d < scale * scale; ++d) {
                const QPoint at = origin + QPoint(px * scale + d % scale, py * scale + d / scale);
                const QRgb shown = screen.pixel(at);
                std::ostringstream where;
                where << " at skin pixel " << px << "," << py << " (screen " << at.x() << "," << at.y() << ")";
                // The key colour on screen fails at once, before the skin's own pixel is looked
                // at.
                if (shown == kKey)
                    return "the key colour reached the screen" + where.str();
                if (skin.pixel(px, py) != kKey)
                    continue;
                if (shown != backdrop)
                    return "not see-through" + where.str();
                ++*seeThrough;
            }
        }
    }
    return {};
}

bool SkinShown(const QImage& screen, const QImage& skin, QPoint origin, int scale)
{
    // Only the skin rectangle x 70..419, y 14..99 is compared, one device pixel (the block's
    // top-left) per skin pixel, skipping key-coloured skin pixels.
    for (int py = 14; py < 100; ++py) {
        for (int px = 70; px < 420; ++px) {
            const QPoint at = origin + QPoint(px, py) * scale;
            if (!screen.rect().contains(at))
                return false;
            if (skin.pixel(px, py) != kKey && screen.pixel(at) != skin.pixel(px, py))
                return false;
        }
    }
    return true;
}
