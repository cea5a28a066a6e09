// Registers control libraries the way an installer does: load each one and let it write its own
// entries through DllRegisterServer (or remove them through DllUnregisterServer with -u).

#include "ole/create.h"
#include "ole/registry.h"

#include <QFileInfo>
#include <QLibrary>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: regctl [-u] <library.so>...\n"
    "Registers control libraries in the control registry (%s), each through its own\n"
    "DllRegisterServer; with -u removes them through DllUnregisterServer.\n"
    "  -u          unregister instead of register\n"
    "  -h, --help  show this help and exit\n";

int Usage(std::FILE* to, int status) {
    std::fprintf(to, kUsage, ole::Registry::DefaultPath().c_str());
    return status;
}

// The result in words: what went wrong, as far as the code tells it.
std::string Reason(HRESULT hr, const std::string& why) {
    const std::string registry = ole::Registry::DefaultPath();
    switch (hr) {
    case CO_E_DLLNOTFOUND:
        return "the library cannot be loaded (" + why + ")";
    case CO_E_ERRORINDLL:
        return "it is not a control library (" + why + ")";
    case SELFREG_E_TYPELIB:
        return "its type library could not be written to the registry " + registry;
    case SELFREG_E_CLASS:
        return "its classes could not be written to the registry " + registry;
    case REGDB_E_WRITEREGDB:
        return "the registry " + registry + " could not be written";
    case REGDB_E_READREGDB:
        return "the registry " + registry + " could not be read";
    case E_ACCESSDENIED:
        return "access denied";
    case E_OUTOFMEMORY:
        return "out of memory";
    default:
        return why.empty() ? "the library reported a failure" : why;
    }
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
        else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)
            return Usage(stdout, 0);
        else if (argv[i][0] == '-')
            return Usage(stderr, 2);
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty())
        return Usage(stderr, 2);
    int status = 0;
    for (const auto& f : files) {
        std::string why;
        const HRESULT hr = RunEntryPoint(f, unregister, why);
        if (SUCCEEDED(hr)) {
            std::printf("%s %s\n", unregister ? "unregistered" : "registered", f.c_str());
        } else {
            // The code stays in the message, for searching; the words say what it means.
            std::fprintf(stderr, "regctl: could not %s %s: %s (0x%08X)\n",
                         unregister ? "unregister" : "register", f.c_str(), Reason(hr, why).c_str(),
                         static_cast<unsigned>(hr));
            status = 1;
        }
    }
    return status;
}
