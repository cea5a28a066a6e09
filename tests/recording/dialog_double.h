#pragma once
// What the main dialog's other subsystems were asked to do while the recording handlers ran.
// The dialog itself is a double: template 901 (no hosted controls), and the scene and audio
// operations only record their calls.

#include <array>
#include <string>
#include <vector>

namespace rectest {
struct DialogLog {
    std::vector<std::array<float, 3>> positions; // SetSourcePosition(u, v, w)
    std::vector<std::string> loads;              // LoadSound(path)
    int markers = 0;                             // CreateMarker
    int releasedSources = 0;                     // CAudioSource::ReleaseSource
    int pathChanges = 0;                         // PathChanged
};
DialogLog& Log();
} // namespace rectest
