// A save killed at any moment leaves the .a3d file whole: the old path or the new one, never a
// mixture or a stub.

#include "testenv.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// A long path, so a kill lands inside a copy rather than between two.
std::string Path(char tag, int samples) {
    std::string s = "[PathName]\r\nPN=/snd/" + std::string(1, tag) + ".wav\r\n[A3dRecPos]\r\n";
    for (int i = 0; i < samples; ++i)
        s += "REC" + std::to_string(i) + "=0" + std::string(1, tag) + " 012 060 \r\n";
    return s;
}

TEST(SaveKill, TheSavedFileIsAlwaysOneWholePath) {
    const std::string dir = testenv::Root() + "/savekill";
    const std::string a = Path('1', 40000), b = Path('2', 60000);
    testenv::WriteFile(dir + "/a.tmp", a);
    testenv::WriteFile(dir + "/b.tmp", b);
    const std::string target = dir + "/walk.a3d";
    testenv::WriteFile(target, a);

    std::mt19937 random(20261220);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        QProcess writer;
        writer.start(QString::fromStdString(testenv::BuildDir() + "/bin/fault_save_writer"),
                     {QString::fromStdString(dir + "/a.tmp"), QString::fromStdString(dir + "/b.tmp"),
                      QString::fromStdString(target)});
        ASSERT_TRUE(writer.waitForStarted(10000));
        // Let it finish a save or two, then kill it somewhere inside the next ones.
        while (writer.bytesAvailable() < 4 && writer.state() == QProcess::Running)
            writer.waitForReadyRead(1000);
        QThread::usleep(std::uniform_int_distribution<int>(0, 20000)(random));
        writer.kill(); // SIGKILL; nothing when it has already ended
        writer.waitForFinished(10000);
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "the writer stopped on its own";

        const std::string saved = testenv::ReadFile(target);
        EXPECT_TRUE(saved == a || saved == b) << "torn file of " << saved.size() << " bytes";
    }
}

} // namespace
