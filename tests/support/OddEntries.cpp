/*
 * Creates entries that are not small regular files at a given path: a folder, a FIFO, symbolic
 * links to /dev/zero and to a FIFO, a bound Unix socket, and a file larger than
 * platform::STORED_FILE_LIMIT. FifoOf returns the path of the FIFO behind an entry, or an empty
 * string.
 */
#include "tests/support/OddEntries.h"

#include "platform/File.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

void MakeSocket(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, hence strictly less than its size.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // bind creates the socket entry at the path; closing the descriptor afterwards leaves that
    // entry in place.
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

}  // namespace

void MakeOddEntry(const std::string& path, OddEntry kind)
{
    switch (kind) {
    case OddEntry::Folder:
        std::filesystem::create_directory(path);
        break;
    case OddEntry::Fifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    case OddEntry::LinkToZero:
        std::filesystem::create_symlink("/dev/zero", path);
        break;
    case OddEntry::LinkToFifo:
        ASSERT_EQ(mkfifo((path + ".fifo").c_str(), 0600), 0);
        // The FIFO sits beside the link as path + ".fifo", the same name FifoOf returns.
        std::filesystem::create_symlink(path + ".fifo", path);
        break;
    case OddEntry::Socket:
        MakeSocket(path);
        break;
    case OddEntry::Oversized: {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // An 11-byte section header followed by STORED_FILE_LIMIT filler bytes, so the file
        // exceeds the limit by exactly the header.
        out << "[COM]\nId=3\n" << std::string(platform::STORED_FILE_LIMIT, ';');
        break;
    }
    }
}

std::string FifoOf(const std::string& path, OddEntry kind)
{
    if (kind == OddEntry::Fifo)
        return path;
    // A plain FIFO is its own path; every kind other than Fifo and LinkToFifo gives an empty
    // string.
    return kind == OddEntry::LinkToFifo ? path + ".fifo" : "";
}
