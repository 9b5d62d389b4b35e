// A whole transfer, tool included, allocates the same number of heap blocks for a small file
// as for a large one: nothing is allocated per block or per progress message.
#include "platform/Clock.h"
#include "protocol/Messages.h"
#include "tests/xfer/ScriptedXmodemReceiver.h"
#include "tests/xfer/XferRig.h"
#include "tools/vizedo-xfer/XferClient.h"
#include "tools/vizedo-xfer/XferResult.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* Allocate(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

}  // namespace

// Every form the code under test may use, so that no block crosses between our operator new
// and the sanitizer's operator delete or the other way round.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Allocations made while the tool sends `size` bytes to a box that accepts every block.
long AllocationsForDownload(std::size_t size)
{
    XferRig rig;
    std::string file = rig.home().Path("fw.bin");
    WriteWholeFile(file, TestData(size));
    XferOptions options;
    options.direction = XferDirection::Download;
    options.protocol = PROTOCOL_XMODEM;
    options.port = 1;
    options.target = file;
    std::FILE* sink = std::tmpfile();
    if (sink == nullptr) {
        ADD_FAILURE() << "tmpfile failed";
        return -1;
    }
    ScriptedXmodemReceiver box(rig.pty().master(), {}, size);
    g_allocations = 0;
    g_counting = true;
    int status = -1;
    {
        CXferClient client(options, sink, sink, false);
        status = client.Run([&box] { box.Begin(); return false; });
    }
    g_counting = false;
    std::fclose(sink);
    EXPECT_EQ(status, EXIT_XFER_SUCCESS);
    EXPECT_EQ(box.received().size(), size);
    return g_allocations.load();
}

}  // namespace

TEST(XferAllocations, DoNotGrowWithTheFileSize)
{
    // The worker's 10 ms pause after each block would make a 1 MiB transfer take 10 s.
    platform::SetClockSpeed(20);
    AllocationsForDownload(10 * 1024);   // first-use allocations of the runtime
    long small = AllocationsForDownload(10 * 1024);
    long large = AllocationsForDownload(1024 * 1024);
    platform::SetClockSpeed(1);
    RecordProperty("allocations_10KiB", small);
    RecordProperty("allocations_1MiB", large);
    EXPECT_GT(small, 0);   // the counter works: a session cannot start without allocating
    EXPECT_LE(std::labs(large - small), 4) << "10 KiB: " << small << ", 1 MiB: " << large;
}
