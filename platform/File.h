// The open file of a transfer: read from the start for a download, created empty for an upload;
// and the whole-file reads and atomic replaces of the tool's stored text files.
#pragma once

#include "platform/WinTypes.h"

#include <climits>
#include <cstddef>
#include <string>

namespace platform {

struct FileObject;
using HFILE = FileObject*;

// The longest path the system opens, with its terminating zero.
constexpr unsigned PATH_LIMIT = PATH_MAX;

// nullptr on failure. Only regular files (or links to them) are opened: a folder, FIFO,
// socket or device is refused at once, without ever waiting for a writer or a reader.
HFILE OpenFileForRead(const char* path);
HFILE CreateFileForWrite(const char* path);   // an existing file is truncated
// Created when missing; every write goes to the end, in one piece among concurrent writers.
HFILE OpenFileForAppend(const char* path);
// Waits until what was written is on the disk; false with errno on failure.
bool SyncFile(HFILE file);

// Why `path` cannot be the file of a transfer ("is a folder, not a file", or the system's
// word for a missing or forbidden file); empty when nothing is known to be wrong with it.
std::string FileProblem(const char* path, bool forWrite);

bool ReadFile(HFILE file, void* buffer, DWORD length, DWORD* bytesRead);
bool WriteFile(HFILE file, const void* buffer, DWORD length, DWORD* bytesWritten);
DWORD GetFileSize(HFILE file);                 // low 32 bits
void CloseFile(HFILE file);

bool DeleteFile(const char* path);
bool RenameFile(const char* from, const char* to);   // fails when `to` exists
bool PathExists(const std::string& path);             // any kind of entry
bool IsFolder(const std::string& path);               // a folder, or a link to one
// The size of whatever entry `path` names (a folder counts, as the system's file finder
// counts it), low 32 bits. False when nothing is there.
bool FindFileSize(const std::string& path, DWORD* size);

// The tool's stored files are small: anything larger is not one of them.
constexpr std::size_t STORED_FILE_LIMIT = 1 << 20;

enum class StoredFile {
    Read,       // `text` holds the whole content
    Missing,    // no such file: `text` is empty
    Unusable,   // not a regular file, larger than STORED_FILE_LIMIT, or unreadable
};

// The whole content of a stored file. Readers take anything but Read as a missing file, so a
// FIFO or a link to /dev/zero in its place neither blocks nor fills the memory; writers refuse
// to replace an unusable one, so that nothing the user put there is lost.
StoredFile ReadStoredFile(const std::string& path, std::string* text);

// Replaces the file's content in one step: a temporary file in the same folder, written and
// synced, then renamed over it. An existing file's permissions are kept.
bool ReplaceFileAtomically(const std::string& path, const std::string& text);

}  // namespace platform
