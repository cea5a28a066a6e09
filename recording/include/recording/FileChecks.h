#pragma once
// Checks made before a path file is read and reasons given when a file could not be written:
// one place for both, for the bounce, the export and the recording handlers.

#include <cstdint>
#include <string>

namespace filecheck {

// A path file is text of about 25 bytes a sample: 64 MB holds more than a day of recording.
inline constexpr std::int64_t kMaxPathFileBytes = 64LL << 20;

// Empty when `file` may be read as a path file; otherwise one line that says why not: it is a
// folder, not a regular file (a FIFO or device would block or never end), or larger than any
// path can be. Nothing is opened: a FIFO is never waited on.
std::string PathFileProblem(const std::string& file);

// The reason a write to `file` failed with `error` (an errno value): a full device or used-up
// quota names the folder; otherwise `reason` (the system's words) stands.
std::string WriteProblem(const std::string& file, int error, const std::string& reason);

} // namespace filecheck
