// Test main: a QApplication (offscreen by default) and private XDG folders for the process.

#include "testenv.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const std::string root = testenv::Root();
    for (const char* var : {"XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        std::string dir = root + "/" + var;
        QDir().mkpath(QString::fromStdString(dir));
        setenv(var, dir.c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen",
           0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
