// Saves one of two paths over the same .a3d file, alternately and as fast as it can, through the
// copy the save handler uses, telling its parent after each save, until it is killed.

#include "win/files.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const std::string first = argv[1], second = argv[2], target = argv[3];
    for (int i = 0;; ++i) {
        if (!win::CopyFile(i % 2 ? second : first, target, false))
            return 1;
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}
