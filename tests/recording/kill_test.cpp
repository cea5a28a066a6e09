#include "recording/WorkFile.h"
#include "testenv.h"
#include "win/profile.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

namespace {

// Killing a recording at any moment leaves a work file that reads back every confirmed sample.
TEST(RecordingKill, WorkFileKeepsEverySampleWrittenBeforeTheKill) {
    std::mt19937 random(1234);
    for (int round = 0; round < 5; ++round) {
        const std::string file = testenv::Root() + "/kill/a3dsave-" + std::to_string(round) + ".tmp";
        testenv::WriteFile(file + ".keep", "");
        QProcess writer;
        writer.start(QUORVEL_RECORDING_WRITER, {QString::fromStdString(file)});
        ASSERT_TRUE(writer.waitForStarted());
        QByteArray out;
        const int wanted = 200 + static_cast<int>(random() % 3000);
        while (out.count('\n') < wanted && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(1000);
            out += writer.readAllStandardOutput();
        }
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished());
        out += writer.readAllStandardOutput();
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "the writer stopped on its own";

        const QList<QByteArray> lines = out.left(out.lastIndexOf('\n')).split('\n');
        const int confirmed = lines.back().toInt();
        ASSERT_GE(confirmed, wanted - 1);
        win::testing::ResetProfileCache();
        char pn[64];
        GetPrivateProfileStringA(A3D_SECTION_PATHNAME, A3D_KEY_PATHNAME, "", pn, sizeof pn, file.c_str());
        EXPECT_STREQ(pn, "/snd/walk.wav");
        int i = 0;
        for (; !ReadSample(file, i).empty(); ++i)
            ASSERT_EQ(ReadSample(file, i), FormatSample(i % 121 - 60, i % 61, -(i % 13))) << "sample " << i;
        // The one write under way at the kill may or may not have landed.
        EXPECT_GE(i, confirmed + 1);
        EXPECT_LE(i, confirmed + 2);
    }
}

} // namespace
