// One end of the line. Either a new pseudo-terminal whose other side (the slave) a program
// opens as its serial port, published as a symbolic link; or an existing terminal opened by
// its path, such as vizedo-box's pty, opened again whenever it comes back after going away.
#pragma once

#include "tools/vizedo-box/PublishedLink.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace line {

enum class EndKind { OwnPty, Device };

class CLineEnd {
public:
    CLineEnd(EndKind kind, std::string path) : m_kind(kind), m_path(std::move(path)) {}
    ~CLineEnd();
    CLineEnd(const CLineEnd&) = delete;
    CLineEnd& operator=(const CLineEnd&) = delete;

    // Makes and publishes the pty, or opens the device; false with `error` when that fails.
    bool Open(std::string* error);
    const std::string& path() const { return m_path; }

    // The descriptor to read from and write to; -1 while a device is away.
    int fd() const { return m_fd; }
    bool Present() const { return m_fd >= 0; }

    // Bytes the program at this end sent: the count, 0 for none yet, -1 when the end went
    // away (a device only: our pty's slave never hangs up, as we hold it open ourselves).
    long Read(std::uint8_t* buffer, std::size_t size);
    // The count taken (0 when it takes nothing now), or -1 when the end went away.
    long Write(const std::uint8_t* bytes, std::size_t count);
    // A device that went away: tries to open it again; true once it is back.
    bool Reopen();

private:
    bool OpenPty(std::string* error);
    bool OpenDevice(std::string* error);
    void GoneAway();

    EndKind m_kind;
    std::string m_path;
    int m_fd = -1;
    int m_slave = -1;
    box::CPublishedLink m_link;
};

}  // namespace line
