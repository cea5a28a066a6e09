#include "recording/WorkFile.h"
#include "testenv.h"
#include "win/profile.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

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
        writer.kill(); // SIGKILL; nothing when it has already ended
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

// Killing the list editor's write-back at any moment leaves the work file as one of the two
// paths it alternates between, byte for byte: never a mix, never a cut.
TEST(WriteBackKill, WorkFileIsTheOldPathOrTheNewWhole) {
    constexpr int kSamples = 20000;
    const std::string head = "[PathName]\r\nPN=/snd/walk.wav\r\n[A3dRecPos]\r\n";
    std::vector<std::string> entries;
    for (int i = 0; i < kSamples; ++i)
        entries.push_back(FormatSample(i % 121 - 60, i % 61 - 30, -(i % 13)));
    const auto bytesOf = [&](const std::vector<std::string>& list) {
        std::string bytes = head;
        for (size_t i = 0; i < list.size(); ++i)
            bytes += SampleKey(static_cast<int>(i)) + "=" + list[i] + "\r\n";
        return bytes;
    };
    const std::string shorter = bytesOf(entries);
    entries.insert(entries.begin(), FormatSample(5, -7, 60));
    const std::string longer = bytesOf(entries);

    std::mt19937 random(4321);
    for (int round = 0; round < 12; ++round) {
        const std::string file =
            testenv::Root() + "/writeback-kill/a3dsave-" + std::to_string(round) + ".tmp";
        testenv::WriteFile(file, shorter);
        QProcess writer;
        writer.start(QUORVEL_WRITEBACK_WRITER, {QString::fromStdString(file)});
        ASSERT_TRUE(writer.waitForStarted());
        // Past the first few write-backs, then at a random moment inside one.
        const int wanted = 1 + static_cast<int>(random() % 4);
        QByteArray out;
        while (out.count('\n') < wanted && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(1000);
            out += writer.readAllStandardOutput();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        writer.kill(); // SIGKILL; nothing when it has already ended
        ASSERT_TRUE(writer.waitForFinished());
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "the writer stopped on its own";
        const std::string left = testenv::ReadFile(file);
        ASSERT_TRUE(left == shorter || left == longer)
            << "round " << round << ": " << left.size() << " bytes, neither path";
    }
}

} // namespace
