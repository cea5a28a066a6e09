#pragma once
// The path format of the work file and of .a3d files: section "PathName" with the WAV path
// under "PN", section "A3dRecPos" with one "REC%02d" key per 50 ms sample, in path order.

#include <string>
#include <string_view>

inline constexpr const char* A3D_SECTION_PATHNAME = "PathName";
inline constexpr const char* A3D_KEY_PATHNAME = "PN";
inline constexpr const char* A3D_SECTION_POSITIONS = "A3dRecPos";
inline constexpr const char* A3D_EXTENSION = ".a3d";
// Sample values are read into a buffer of this size, so at most 254 characters of one count.
inline constexpr unsigned A3D_VALUE_BUFFER = 255;

struct PathSample {
    int x = 0;
    int y = 0;
    int z = 0;
    bool operator==(const PathSample&) const = default;
};

// "REC00" .. "REC99", then "REC100": the field only widens.
std::string SampleKey(int index);
// "%03d %03d %03d ": -5, 12, 60 gives "-05 012 060 ".
std::string FormatSample(int x, int y, int z);
// The first three blank-separated fields as decimal integers (sign, then digits); a missing
// field or one without leading digits counts as 0.
PathSample ParseSample(std::string_view text);

// The sample at index as the file holds it; "" at the end of the path.
std::string ReadSample(const std::string& file, int index);
// False when the file could not be written.
bool WriteSample(const std::string& file, int index, std::string_view value);
bool RemoveSample(const std::string& file, int index);
