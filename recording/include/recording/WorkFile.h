#pragma once
// The path format of the work file and of .a3d files: section "PathName" with the WAV path
// under "PN", section "A3dRecPos" with one "REC%02d" key per 50 ms sample, in path order.

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* A3D_SECTION_PATHNAME = "PathName";
inline constexpr const char* A3D_KEY_PATHNAME = "PN";
inline constexpr const char* A3D_SECTION_POSITIONS = "A3dRecPos";
inline constexpr const char* A3D_EXTENSION = ".a3d";
// The work file, in the program's state folder: the path being recorded, played and edited.
inline constexpr const char* A3D_WORK_FILE = "a3dsave.tmp";
// Sample values are read into a buffer of this size, so at most 254 characters of one count.
inline constexpr unsigned A3D_VALUE_BUFFER = 255;
// The sound's path is read into a buffer of this size: it is taken whole up to 4095 bytes, since a
// cut path could name some other file.
inline constexpr unsigned A3D_PATH_BUFFER = 4096;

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

// A path file (the work file or an .a3d file) as the window reads it: the sound under "PN" and
// the samples from REC00 to the first missing or empty one, as the file holds them and as numbers.
struct PathFile {
    bool namesSound = false;
    std::string sound;
    std::vector<std::string> values;
    std::vector<PathSample> samples;
};

enum class PathProblem {
    None,
    Unreadable, // *error holds the errno
    NotAFile,   // a folder, a device, a FIFO
    NoSound,    // no "PN" under [PathName]
    NoSamples,  // no REC00 under [A3dRecPos]
};

// The one reader of path files, for PLAY, OPEN A3D, the path list editor and the bounce. The
// samples are read even when the sound is not named; the problem says the first thing missing.
PathProblem ReadPathFile(const std::string& file, PathFile& path, int* error = nullptr);
