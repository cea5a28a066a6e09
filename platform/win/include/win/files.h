#pragma once
// The file functions and the Windows directory as the system calls them, over POSIX.

#include "ole/com.h"

#include <string>
#include <string_view>

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Copies it into buffer when it fits with its terminating zero and returns its length; otherwise
// returns the size needed, terminator included.
UINT GetWindowsDirectoryA(char* buffer, UINT size);

// INVALID_FILE_ATTRIBUTES when the path does not exist.
DWORD GetFileAttributesA(const char* path);
// Removes a file (never a folder).
BOOL DeleteFileA(const char* path);
// The copy appears whole or not at all: the new file is completed under a temporary name in the
// target's folder and then put in place, so an existing target stays intact until then. With
// failIfExists, an existing target is never touched and the copy fails.
BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists);

inline DWORD GetFileAttributes(const char* path) {
    return GetFileAttributesA(path);
}
inline BOOL DeleteFile(const char* path) {
    return DeleteFileA(path);
}
inline BOOL CopyFile(const char* from, const char* to, BOOL failIfExists) {
    return CopyFileA(from, to, failIfExists);
}

namespace win {
// The folder that stands in for the Windows directory: $XDG_STATE_HOME/quorvel (by default
// ~/.local/state/quorvel), created when missing. No trailing slash.
std::string GetWindowsDirectory();
inline bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
inline bool DeleteFile(const std::string& path) {
    return DeleteFileA(path.c_str()) != FALSE;
}
inline bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
    return CopyFileA(from.c_str(), to.c_str(), failIfExists ? TRUE : FALSE) != FALSE;
}

// Writes bytes to path atomically (temporary file in the same folder, synced, then renamed or,
// with noReplace, linked so that an existing path makes it fail). Keeps an existing file's mode.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, bool noReplace = false);
// The whole content of a file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
} // namespace win
