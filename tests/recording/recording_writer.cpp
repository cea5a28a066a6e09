// Records a path through the real profile writer as fast as it can, telling its parent each
// sample that has been written, until it is killed.

#include "recording/WorkFile.h"
#include "win/profile.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const char* file = argv[1];
    if (!WritePrivateProfileStringA(A3D_SECTION_PATHNAME, A3D_KEY_PATHNAME, "/snd/walk.wav", file))
        return 1;
    for (int i = 0;; ++i) {
        if (!WriteSample(file, i, FormatSample(i % 121 - 60, i % 61, -(i % 13))))
            return 1;
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}
