// The path-file reader of --render over arbitrary bytes, each input one in-memory file reopened
// through /proc. A path taken has samples and names its sound; a path refused says why, in one
// line, and says which of its problems it is.

#include "check.h"
#include "audio/AudioDevice.h"
#include "render/Bounce.h"

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

// The mixer in the same file names sound-layer failures through the dialog's device code, which
// stands on widgets; reading a path never asks for a name.
const char* GetErrorName(HRESULT) {
    FUZZ_CHECK(!"a path file's reader named a sound-layer failure");
    return "";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("path", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    FUZZ_CHECK(fd >= 0 && ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));

    render::BouncePath read;
    std::string error;
    render::PathProblem problem = render::PathProblem::None;
    if (render::ReadBouncePath(path, read, error, &problem)) {
        FUZZ_CHECK(problem == render::PathProblem::None);
        FUZZ_CHECK(!read.samples.empty());
        FUZZ_CHECK(read.sound.size() < A3D_VALUE_BUFFER);
        return 0;
    }
    FUZZ_CHECK(problem != render::PathProblem::None);
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
    FUZZ_CHECK(problem != render::PathProblem::NoSamples || read.samples.empty());
    return 0;
}
