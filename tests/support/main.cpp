// Test main: a QApplication (offscreen by default) and private XDG folders for the process.

#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const std::string root = testenv::Root();
    for (const char* var :
         {"XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
        std::string dir = root + "/" + var;
        QDir().mkpath(QString::fromStdString(dir));
        // The runtime folder is the user's alone, as the session gives it.
        if (std::string(var) == "XDG_RUNTIME_DIR")
            QFile::setPermissions(QString::fromStdString(dir),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv(var, dir.c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen",
           0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
