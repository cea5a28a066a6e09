#pragma once
// A folder of the harness's own under TMPDIR, gone when the process ends: a corpus replay runs
// the harness once per test run.

#include "check.h"

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& ScratchFolder() {
    struct Folder {
        std::string path;
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder{[] {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvel-fuzz-XXXXXX";
        FUZZ_CHECK(mkdtemp(dir.data()));
        return dir;
    }()};
    return folder.path;
}
