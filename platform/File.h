// The open file of a transfer: read from the start for a download, created empty for an upload;
// and the whole-file reads and atomic replaces of the tool's stored text files.
#pragma once

#include "platform/WinTypes.h"

#include <string>

namespace platform {

struct FileObject;
using HFILE = FileObject*;

// nullptr on failure.
HFILE OpenFileForRead(const char* path);
HFILE CreateFileForWrite(const char* path);   // an existing file is truncated

bool ReadFile(HFILE file, void* buffer, DWORD length, DWORD* bytesRead);
bool WriteFile(HFILE file, const void* buffer, DWORD length, DWORD* bytesWritten);
DWORD GetFileSize(HFILE file);                 // low 32 bits
void CloseFile(HFILE file);

bool DeleteFile(const char* path);
bool RenameFile(const char* from, const char* to);   // fails when `to` exists
bool PathExists(const std::string& path);             // any kind of entry
// The size of whatever entry `path` names (a folder counts, as the system's file finder
// counts it), low 32 bits. False when nothing is there.
bool FindFileSize(const std::string& path, DWORD* size);

// The whole content of a stored file; a missing file reads as empty. False on any other error.
bool ReadWholeFile(const std::string& path, std::string* text);

// Replaces the file's content in one step: a temporary file in the same folder, written and
// synced, then renamed over it. An existing file's permissions are kept.
bool ReplaceFileAtomically(const std::string& path, const std::string& text);

}  // namespace platform
