#pragma once
// A folder (or file) that refuses writes even to root: mode bits first, then the immutable flag.

#include <string>

namespace wintest {
// True when the path now refuses writes; Restore undoes it.
bool MakeReadOnly(const std::string& path);
void Restore(const std::string& path);
} // namespace wintest
