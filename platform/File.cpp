#include "platform/File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

struct FileObject {
    int fd;
};

namespace {

constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

// Whether `path` names something other than a regular file (a link counts as what it leads
// to). A missing path is not "other": it may be created.
bool IsOtherThanFile(const char* path)
{
    struct stat st {};
    return stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

// Opens only regular files. Looked at before the open, so that a device is never opened (that
// alone can change a line) and a FIFO never waits; and again after it, in case the entry was
// replaced in between. O_NONBLOCK keeps that second case from waiting too.
HFILE OpenWith(const char* path, int flags)
{
    if (path == nullptr)
        return nullptr;
    if (IsOtherThanFile(path)) {
        errno = EINVAL;
        return nullptr;
    }
    int fd;
    do
        fd = open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    HFILE file = new (std::nothrow) FileObject{fd};
    if (file == nullptr)
        close(fd);
    return file;
}

const char* KindWord(mode_t mode)
{
    if (S_ISDIR(mode))
        return "is a folder, not a file";
    if (S_ISFIFO(mode))
        return "is a FIFO, not a file";
    if (S_ISSOCK(mode))
        return "is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a file";
    return "is not a regular file";
}

// Reads until `length` bytes or the end of the file; the count read so far, or -1.
ssize_t ReadFully(int fd, char* buffer, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = read(fd, buffer + done, length - done);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Writes all bytes, going on after partial writes; false on an error.
bool WriteFully(int fd, const char* buffer, std::size_t length, std::size_t* written)
{
    *written = 0;
    while (*written < length) {
        ssize_t n = write(fd, buffer + *written, length - *written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        *written += static_cast<std::size_t>(n);
    }
    return true;
}

// The mode a replacement file gets: the old file's, or rw-r--r-- for a new file.
bool ReplacementMode(const std::string& path, mode_t* mode)
{
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        *mode = st.st_mode & 07777;
        return true;
    }
    *mode = 0644;
    return errno == ENOENT;
}

bool WriteAndSync(int fd, const std::string& text, mode_t mode)
{
    std::size_t written = 0;
    return fchmod(fd, mode) == 0 && WriteFully(fd, text.data(), text.size(), &written)
        && fsync(fd) == 0;
}

}  // namespace

HFILE OpenFileForRead(const char* path)
{
    return OpenWith(path, O_RDONLY);
}

HFILE CreateFileForWrite(const char* path)
{
    return OpenWith(path, O_WRONLY | O_CREAT | O_TRUNC);
}

HFILE OpenFileForAppend(const char* path)
{
    return OpenWith(path, O_WRONLY | O_CREAT | O_APPEND);
}

bool SyncFile(HFILE file)
{
    return file != nullptr && fdatasync(file->fd) == 0;
}

bool ReadFile(HFILE file, void* buffer, DWORD length, DWORD* bytesRead)
{
    *bytesRead = 0;
    if (file == nullptr)
        return false;
    ssize_t n = ReadFully(file->fd, static_cast<char*>(buffer), length);
    if (n < 0)
        return false;
    *bytesRead = static_cast<DWORD>(n);
    return true;
}

bool WriteFile(HFILE file, const void* buffer, DWORD length, DWORD* bytesWritten)
{
    *bytesWritten = 0;
    if (file == nullptr)
        return false;
    std::size_t written = 0;
    bool ok = WriteFully(file->fd, static_cast<const char*>(buffer), length, &written);
    *bytesWritten = static_cast<DWORD>(written);
    return ok;
}

DWORD GetFileSize(HFILE file)
{
    struct stat st {};
    if (file == nullptr || fstat(file->fd, &st) != 0)
        return INVALID_FILE_SIZE;
    return static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size));
}

void CloseFile(HFILE file)
{
    if (file == nullptr)
        return;
    // The handle is gone whatever close reports; the callers have no use for its error.
    close(file->fd);
    delete file;
}

bool DeleteFile(const char* path)
{
    return path != nullptr && unlink(path) == 0;
}

bool RenameFile(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr)
        return false;
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without RENAME_NOREPLACE: a hard link also refuses an existing target.
    if (link(from, to) != 0)
        return false;
    if (unlink(from) == 0)
        return true;
    unlink(to);
    return false;
}

bool PathExists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FindFileSize(const std::string& path, DWORD* size)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    *size = static_cast<DWORD>(static_cast<unsigned long long>(st.st_size));
    return true;
}

std::string FileProblem(const char* path, bool forWrite)
{
    struct stat st {};
    if (path == nullptr)
        return "";
    if (stat(path, &st) != 0) {
        // A file to create only needs its folder.
        if (forWrite && errno == ENOENT) {
            std::string folder(path);
            std::size_t slash = folder.rfind('/');
            folder = slash == std::string::npos ? "." : folder.substr(0, slash + 1);
            return access(folder.c_str(), W_OK | X_OK) == 0 ? "" : std::strerror(errno);
        }
        return std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode))
        return KindWord(st.st_mode);
    return access(path, forWrite ? W_OK : R_OK) == 0 ? "" : std::strerror(errno);
}

StoredFile ReadStoredFile(const std::string& path, std::string* text)
{
    text->clear();
    HFILE file = OpenFileForRead(path.c_str());
    if (file == nullptr)
        return errno == ENOENT ? StoredFile::Missing : StoredFile::Unusable;
    struct stat st {};
    bool usable = fstat(file->fd, &st) == 0 && st.st_size <= static_cast<off_t>(STORED_FILE_LIMIT);
    char chunk[4096];
    ssize_t n = 0;
    // The size is looked at again while reading: the file may grow in the meantime.
    while (usable && (n = ReadFully(file->fd, chunk, sizeof chunk)) > 0) {
        text->append(chunk, static_cast<std::size_t>(n));
        usable = text->size() <= STORED_FILE_LIMIT;
    }
    CloseFile(file);
    if (!usable || n < 0) {
        text->clear();
        return StoredFile::Unusable;
    }
    return StoredFile::Read;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& text)
{
    mode_t mode = 0;
    if (!ReplacementMode(path, &mode))
        return false;
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = WriteAndSync(fd, text, mode);
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

}  // namespace platform
