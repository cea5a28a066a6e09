// The path-file reader of --render over arbitrary bytes, each input one in-memory file reopened
// through /proc. A path taken has samples and names its sound; a path refused says why, in one
// line, and says which of its problems it is.

#include "check.h"
#include "render/Bounce.h"

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("path", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    FUZZ_CHECK(fd >= 0 && ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));

    PathFile read;
    std::string error;
    PathProblem problem = PathProblem::None;
    if (render::ReadBouncePath(path, read, error, &problem)) {
        FUZZ_CHECK(problem == PathProblem::None);
        FUZZ_CHECK(!read.samples.empty() && read.samples.size() == read.values.size());
        FUZZ_CHECK(read.sound.size() < A3D_PATH_BUFFER);
        return 0;
    }
    FUZZ_CHECK(problem != PathProblem::None);
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
    FUZZ_CHECK(problem != PathProblem::NoSamples || read.samples.empty());
    return 0;
}
