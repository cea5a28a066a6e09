#include "app/BundledControls.h"

#include "app/ControlWrappers.h"
#include "ole/registry.h"

#include <QFileInfo>
#include <QLibrary>

#include <cstdio>
#include <vector>

namespace {

struct Bundled {
    const char* file;
    std::vector<CLSID> classes;
};

bool Registered(const CLSID& clsid) {
    auto entry = ole::CurrentRegistry().FindClass(clsid);
    return entry && QFileInfo::exists(QString::fromStdString(entry->library));
}

// The libraries sit in lib/ beside bin/ in the build tree, and in lib/quorvel/ when installed.
std::string Locate(const std::string& programDir, const char* file) {
    for (const char* sub : {"/../lib/quorvel/", "/../lib/"}) {
        const QString path = QString::fromStdString(programDir + sub + file);
        if (QFileInfo::exists(path))
            return QFileInfo(path).canonicalFilePath().toStdString();
    }
    return {};
}

} // namespace

void RegisterBundledControls(const std::string& programDir) {
    const Bundled bundled[] = {
        {"libpanelctl.so",
         {panelctl::CLSID_VornButton, panelctl::CLSID_Padrix, panelctl::CLSID_Vorntext,
          panelctl::CLSID_ZarnSWButton}},
        {"libzarnbutton.so", {CLSID_ZarnButtonCtrl}},
    };
    for (const Bundled& b : bundled) {
        bool missing = false;
        for (const CLSID& c : b.classes)
            missing = missing || !Registered(c);
        if (!missing)
            continue;
        const std::string path = Locate(programDir, b.file);
        if (path.empty())
            continue; // the dialog then reports nothing and ends, as for any control it cannot make
        QLibrary lib(QString::fromStdString(path));
        auto reg = reinterpret_cast<HRESULT (*)()>(lib.resolve("DllRegisterServer"));
        const HRESULT hr = reg ? reg() : CO_E_ERRORINDLL;
        if (FAILED(hr))
            std::fprintf(stderr, "quorvel: could not register %s: 0x%08X\n", path.c_str(),
                         static_cast<unsigned>(hr));
    }
}
