#include "dialogs/SuccessWait.h"

namespace {

struct SizeWait {
    DWORD size;
    int seconds;
};

// Images whose flashing time was measured; they take precedence over the range below.
constexpr SizeWait kKnownImages[] = {
    {2162816, 52}, {2228352, 62}, {2556032, 65}, {2617472, 75}, {17696000, 42}, {17761536, 52},
};

constexpr DWORD kLongWaitFrom = 524288;
constexpr DWORD kLongWaitTo = 1572864;
constexpr int kLongWait = 100;
constexpr int kUsualWait = 40;

}  // namespace

int SuccessWaitSeconds(DWORD size)
{
    for (const SizeWait& known : kKnownImages) {
        if (known.size == size)
            return known.seconds;
    }
    return size >= kLongWaitFrom && size <= kLongWaitTo ? kLongWait : kUsualWait;
}
