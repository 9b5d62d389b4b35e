// The open file of a transfer: read from the start for a download, created empty for an upload.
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

}  // namespace platform
