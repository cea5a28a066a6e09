#pragma once
// What the in-process benchmarks of the main dialog share: the real control libraries,
// registered in the process's private registry, so the dialog hosts exactly what users see.

#include "app/ControlWrappers.h"
#include "app/QuorvelDlg.h"
#include "ole/create.h"
#include "sound/testing.h"
#include "ui/resource.h"

#include <QApplication>
#include <QLibrary>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace benchsupport {

inline bool RegisterLibrary(const char* path) {
    auto* lib = new QLibrary(QString::fromUtf8(path)); // stays loaded: its controls live on
    if (!lib->load()) {
        std::fprintf(stderr, "%s: %s\n", path, qPrintable(lib->errorString()));
        return false;
    }
    auto reg = reinterpret_cast<DllRegisterServerFn>(lib->resolve("DllRegisterServer"));
    return reg && reg() == S_OK;
}

// Registers both libraries; false (having said why) when a control the dialog hosts cannot be
// made from them, for then nothing a benchmark measures is what users see.
inline bool HostTheRealControls(const char* panelctl, const char* zarnbutton) {
    if (!RegisterLibrary(panelctl) || !RegisterLibrary(zarnbutton))
        return false;
    for (const CLSID& c : {panelctl::CLSID_VornButton, panelctl::CLSID_Padrix, panelctl::CLSID_Vorntext,
                           panelctl::CLSID_ZarnSWButton, CLSID_ZarnButtonCtrl}) {
        ole::ComPtr<IUnknown> control;
        const HRESULT hr =
            CoCreateInstance(c, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.put_void());
        if (FAILED(hr)) {
            std::fprintf(stderr, "class %s cannot be created: 0x%08x\n", ole::GuidToString(c).c_str(),
                         static_cast<unsigned>(hr));
            return false;
        }
    }
    return true;
}

// The benchmark program's main: private folders for the registry and the work file, no screen
// or sound card needed (offscreen, loopback), the real controls, then the benchmarks.
inline int RunWithTheRealControls(int argc, char** argv, const char* panelctl, const char* zarnbutton) {
    QTemporaryDir home;
    for (const char* var : {"XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        qputenv(var, home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::SetCurrentResourceModule(QuorvelResources());
    sound::testing::Loopback loopback;
    if (!HostTheRealControls(panelctl, zarnbutton))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
