#pragma once
// Head-related data sets of the listener's own choosing: a SOFA file (convention
// SimpleFreeFieldHRIR) turned into OpenAL Soft's own HRTF format at a device's rate, kept in the
// user's cache folder, and chosen for headphones on every device that mixes binaurally. The live
// devices follow one process-wide choice; the bounce's devices take theirs when opened.

#include "sound/output.h"

#include <string>

namespace sound {

// The folder the converted data sets are kept in: $XDG_CACHE_HOME/quorvel/hrtf (default
// ~/.cache/quorvel/hrtf).
std::string HeadDataCacheDir();

// The name a data set is shown by: its file name without folder and extension.
std::string HeadDataName(const std::string& sofaFile);

struct PreparedHeadData {
    std::string mixerFile; // the converted data set in the cache folder
    std::string specifier; // the name OpenAL Soft lists it by
    bool fromCache = false;
};

// Reads and checks `sofaFile` and converts it for `rate`, or finds the conversion already made of
// the same bytes at that rate. False with a one-line reason (not a SOFA file, another convention,
// empty or inconsistent dimensions, taps that are not numbers, a rate that cannot be converted,
// too few directions, ...); the cache then holds nothing new.
bool PrepareHeadData(const std::string& sofaFile, int rate, PreparedHeadData& out, std::string& error);

struct HeadDataChoice {
    bool ok = false;
    std::string error; // why the file was refused; the data set in force stays then
    OutputState state; // what the most recently opened device mixes with now
};

// Makes `sofaFile` the data set of every open device that follows the output choice, and of every
// one opened later: checked and converted first, so a file that cannot be used changes nothing.
// An empty name goes back to OpenAL Soft's built-in data.
HeadDataChoice SetHeadData(const std::string& sofaFile);
// The data set in force for the live devices ("" for the built-in data).
std::string GetHeadData();

} // namespace sound
