#pragma once
// Every test process runs with its own XDG folders in a temporary directory, so nothing a test
// writes (registry, work file) touches the user's files or another test's.

#include <string>

namespace testenv {
// The temporary root that XDG_STATE_HOME, XDG_DATA_HOME and XDG_CONFIG_HOME point into.
const std::string& Root();
// The build tree (for the control libraries and the tools): $QUORVEL_BUILD_DIR.
std::string BuildDir();
// Writes bytes to a file, creating parent folders.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
} // namespace testenv
