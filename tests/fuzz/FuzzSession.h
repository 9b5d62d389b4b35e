// A transfer context fed by a fuzzer: the bytes the box would send are the fuzzer's input,
// read in order. A read that the rest of the input cannot satisfy times out at once and takes
// nothing, as a read whose bytes never come; after many time-outs the run flag is cleared, as
// the user's Cancel would, so that every worker comes to an end. Messages the worker sends are
// handled on the same thread and recorded.
#pragma once

#include "platform/Messaging.h"
#include "protocol/TransferContext.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CFuzzSession final : public CTransferContext, private platform::MessageTarget {
public:
    CFuzzSession(const std::uint8_t* data, std::size_t size);
    ~CFuzzSession();

    unsigned ReadTimed(void* buffer, unsigned length, unsigned polls) override;
    unsigned WriteBlock(const void* buffer, unsigned length) override;
    int PurgePort() override { return 1; }
    void ExpectBurst(unsigned) override {}
    void CancelBoxTransfer() override {}
    int StartReceiver() override { return 1; }

    // Runs an upload worker on this thread, receiving into `path`.
    void RunUpload(unsigned (*worker)(void*), const std::string& path);

    // The result codes reported, in order, and the last progress message's total.
    const std::vector<std::uint16_t>& Results() const { return m_results; }
    bool Succeeded() const;
    std::uint32_t AnnouncedTotal() const { return m_total; }

private:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_next = 0;
    unsigned m_timeouts = 0;
    std::vector<std::uint16_t> m_results;
    std::uint32_t m_total = 0;
};

// The size of a file, or -1 when it is missing.
long FileSizeOf(const std::string& path);

// A path named after `tag` in a folder of this process's own in /tmp, which goes when the
// process exits (not when it aborts: a broken rule leaves its files as evidence).
std::string ScratchPath(const char* tag);

// Makes a scratch folder named after `tag` the config dir (VIZEDO_HOME) of this process.
void UseScratchHome(const char* tag);

// Writes the fuzzer's input as the file `name` in that config dir.
void WriteConfigFile(const char* name, const std::uint8_t* data, std::size_t size);

// True when `name` ends within `capacity` bytes and is a plain, visible entry of a folder:
// not empty, no '/' or '\\', no control byte, no leading dot.
bool IsPlainEntryName(const char* name, std::size_t capacity);

// Ends the run so that libFuzzer keeps the input that broke a rule.
[[noreturn]] void Broken(const char* rule);
