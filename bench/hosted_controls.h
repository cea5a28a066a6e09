#pragma once
// What the in-process benchmarks of the main dialog share: the program's main for them, with the
// real control libraries registered in the process's private registry, so the dialog hosts
// exactly what users see.

#include "app/QuorvelDlg.h"
#include "maindialog.h"
#include "sound/testing.h"
#include "ui/resource.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace benchsupport {

// The benchmark program's main: private folders for the registry and the work file, no screen
// or sound card needed (offscreen, loopback), the real controls, then the benchmarks.
inline int RunWithTheRealControls(int argc, char** argv) {
    QTemporaryDir home;
    for (const char* var : {"XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        qputenv(var, home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::SetCurrentResourceModule(QuorvelResources());
    sound::testing::Loopback loopback;
    if (const std::string why = maindialog::HostTheRealControls(); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
