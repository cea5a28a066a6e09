// Registers control libraries the way an installer does: load each one and let it write its own
// entries through DllRegisterServer (or remove them through DllUnregisterServer with -u).

#include "ole/create.h"

#include <QFileInfo>
#include <QLibrary>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: regctl [-u] <library.so>...\n");
    return 2;
}

// The library's result, or a failure of our own when it cannot be asked.
HRESULT RunEntryPoint(const std::string& file, bool unregister, std::string& why) {
    // An absolute path: the registry must name the file that was registered, not a search result.
    QLibrary lib(QFileInfo(QString::fromLocal8Bit(file.c_str())).absoluteFilePath());
    if (!lib.load()) {
        why = lib.errorString().toStdString();
        return CO_E_DLLNOTFOUND;
    }
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<DllRegisterServerFn>(lib.resolve(name));
    if (!fn) {
        why = std::string("no entry point ") + name;
        return CO_E_ERRORINDLL;
    }
    // The library stays loaded: objects it registered may refer to its code until we exit.
    return fn();
}

} // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else if (argv[i][0] == '-')
            return Usage();
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty())
        return Usage();
    int status = 0;
    for (const auto& f : files) {
        std::string why;
        const HRESULT hr = RunEntryPoint(f, unregister, why);
        std::printf("%s: 0x%08X%s%s\n", f.c_str(), static_cast<unsigned>(hr), why.empty() ? "" : " ",
                    why.c_str());
        if (FAILED(hr))
            status = 1;
    }
    return status;
}
