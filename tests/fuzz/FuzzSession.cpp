/*
 * Implements the fuzzed transfer context and the helpers that fuzz targets share. A worker runs on
 * the caller's thread and reads the input through ReadTimed; every write is swallowed, and
 * HandleMessage records the worker's results and progress. A scratch folder for this process under
 * /tmp is made on the first ScratchPath call, holds the config dir that UseScratchHome points
 * VIZEDO_HOME at and WriteConfigFile fills, and is removed at normal exit.
 */
#include "tests/fuzz/FuzzSession.h"

#include "platform/Clock.h"
#include "protocol/Messages.h"
#include "protocol/Status.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Time-outs after which the fuzzed box counts as gone and the user cancels.
constexpr unsigned CANCEL_AFTER_TIMEOUTS = 300;

class CScratchRoot {
public:
    // create_directories returns false without an error when the folder already exists, so only a
    // set error code counts as failure.
    CScratchRoot() : m_path("/tmp/vizedo-fuzz-" + std::to_string(getpid()))
    {
        std::error_code ec;
        if (!std::filesystem::create_directories(m_path, ec) && ec)
            Broken("the scratch folder cannot be made");
    }
    ~CScratchRoot()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    CScratchRoot(const CScratchRoot&) = delete;
    CScratchRoot& operator=(const CScratchRoot&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

std::string g_home;

}  // namespace

// Only the pointer is kept, so the fuzzer's input must stay alive for the session's whole run.
CFuzzSession::CFuzzSession(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size)
{
    // Every pause of the workers passes at once.
    platform::SetClockSpeed(1000000);
}

CFuzzSession::~CFuzzSession() = default;

unsigned CFuzzSession::ReadTimed(void* buffer, unsigned length, unsigned)
{
    // With neither flag set the transfer is over or cancelled, and every read times out.
    if (m_bUploading == 0 && m_bDownloading == 0)
        return COMM_TIMEOUT;
    // Comparing against the bytes left avoids overflow in m_next + length, and a zero-length read
    // also counts as a time-out. After 300 of them m_bUploading is cleared, so the check above
    // ends every later read.
    if (length == 0 || m_size - m_next < length) {
        if (++m_timeouts > CANCEL_AFTER_TIMEOUTS)
            m_bUploading = 0;
        return COMM_TIMEOUT;
    }
    std::memcpy(buffer, m_data + m_next, length);
    m_next += length;
    return length;
}

unsigned CFuzzSession::WriteBlock(const void*, unsigned length)
{
    return length;
}

void CFuzzSession::RunUpload(unsigned (*worker)(void*), const std::string& path)
{
    // The worker's messages come back to this object and are handled on this thread.
    m_hNotifyWnd = this;
    m_hFile = platform::CreateFileForWrite(path.c_str());
    // If the file cannot be made the worker never runs and no result is recorded, so Succeeded
    // stays false.
    if (m_hFile == nullptr)
        return;
    m_bUploading = 1;
    worker(static_cast<CTransferContext*>(this));
}

bool CFuzzSession::Succeeded() const
{
    return !m_results.empty() && m_results.front() == RESULT_SUCCESS;
}

LRESULT CFuzzSession::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == UM_TRANSFER_RESULT)
        m_results.push_back(static_cast<std::uint16_t>(wParam));
    else if (msg == UM_RECEIVE_PROGRESS && wParam != 0)
        m_total = static_cast<std::uint32_t>(lParam);
    return 0;
}

long FileSizeOf(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

std::string ScratchPath(const char* tag)
{
    // A function-local static is built on the first call and destroyed at normal exit, which
    // removes the folder.
    static const CScratchRoot root;
    return root.Path() + "/" + tag;
}

void UseScratchHome(const char* tag)
{
    g_home = ScratchPath(tag);
    std::error_code ec;
    if (!std::filesystem::create_directories(g_home, ec) && ec)
        Broken("the config dir cannot be made");
    setenv("VIZEDO_HOME", g_home.c_str(), 1);
}

void WriteConfigFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(g_home + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush())
        Broken("the input cannot be written to the config dir");
}

bool IsPlainEntryName(const char* name, std::size_t capacity)
{
    // A name with no NUL within capacity is rejected here, so the loop below never reads past the
    // buffer.
    const void* end = std::memchr(name, 0, capacity);
    if (end == nullptr || name[0] == 0 || name[0] == '.')
        return false;
    for (const char* p = name; *p != 0; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

void Broken(const char* rule)
{
    std::fprintf(stderr, "broken: %s\n", rule);
    std::abort();
}
