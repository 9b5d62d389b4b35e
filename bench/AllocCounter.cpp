// LD_PRELOAD counter of heap allocations for benchmarks: every malloc, calloc, realloc and
// aligned allocation of the whole process (C++ new ends in malloc), written as one number to
// the file named by $VIZEDO_ALLOC_COUNT when the process exits.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<unsigned long> g_allocations{0};

void Count()
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

struct Report {
    ~Report()
    {
        const char* path = std::getenv("VIZEDO_ALLOC_COUNT");
        if (path == nullptr)
            return;
        const unsigned long count = g_allocations.load();
        if (std::FILE* out = std::fopen(path, "w")) {
            std::fprintf(out, "%lu\n", count);
            std::fclose(out);
        }
    }
} g_report;

}  // namespace

extern "C" void* malloc(std::size_t size)
{
    Count();
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    Count();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, std::size_t size)
{
    Count();
    return __libc_realloc(p, size);
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    Count();
    return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    Count();
    *out = __libc_memalign(alignment, size);
    return *out != nullptr ? 0 : ENOMEM;
}
