#pragma once
// What tests of the whole main dialog share: the bundled control libraries' entry points called
// by hand, and an answer for the next nested modal run.

#include "testenv.h"

#include "ole/com.h"

#include <QApplication>
#include <QLibrary>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

namespace dialogdriver {

// A library's exported function without arguments (DllRegisterServer, ...); E_FAIL if missing.
inline HRESULT CallEntryPoint(const std::string& library, const char* name) {
    QLibrary lib(QString::fromStdString(library));
    auto fn = reinterpret_cast<HRESULT (*)()>(lib.resolve(name));
    return fn ? fn() : E_FAIL;
}

// A library of the build tree by its target name.
inline std::string Library(const char* name) {
    return testenv::BuildDir() + "/lib/lib" + name + ".so";
}

// Runs `action` once the next modal window is up, so a nested modal run can be answered. One the
// action failed to end is closed after a while, so the test fails and does not hang.
inline void WhenModalOpens(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            QTimer::singleShot(10000, modal, [modal] { modal->close(); });
            action(modal);
        }
    });
    timer->start();
}

} // namespace dialogdriver
