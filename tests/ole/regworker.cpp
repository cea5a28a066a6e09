// Registers a run of classes in a store, one mutation at a time, to race another process:
// ole_regworker <store> <first class number> <count>
#include "ole/registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    ole::Registry reg(argv[1]);
    const unsigned first = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        CLSID c{};
        c.Data1 = first + static_cast<unsigned>(i);
        ole::ClassEntry e;
        e.library = "/opt/worker/lib" + std::to_string(c.Data1) + ".so";
        e.progId = "WORKER.Class" + std::to_string(c.Data1);
        if (FAILED(reg.RegisterClass(c, e))) {
            std::fprintf(stderr, "register %u failed\n", c.Data1);
            return 1;
        }
    }
    return 0;
}
