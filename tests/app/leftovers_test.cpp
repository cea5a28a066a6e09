// What the start finds in the state folder: recovered paths whose stamps a clock change put
// ahead of the file just kept, and the hidden temporaries of a save or write-back that was killed
// mid-way, beside one that a live writer still holds.

#include "app/QuorvelDlg.h"
#include "sound/testing.h"
#include "maindialog.h"
#include "testenv.h"
#include "wavfixture.h"

#include "ui/prompt.h"
#include "ui/testing.h"
#include "win/files.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kPath = "[PathName]\r\nPN=/snd/a.wav\r\n[A3dRecPos]\r\nREC00=001 002 003 \r\n";

void WrittenAt(const std::string& file, time_t when) {
    const utimbuf at{when, when};
    ASSERT_EQ(::utime(file.c_str(), &at), 0) << file;
}

// Runs the save writer over `target` and kills it (SIGKILL) until a kill lands inside a copy;
// the hidden temporary it leaves, or "" when none did.
std::string KillASaveMidway(const std::string& target) {
    const fs::path folder = fs::path(target).parent_path();
    const std::string base = fs::path(target).filename().string();
    std::string big = kPath;
    for (int i = 1; i < 60000; ++i)
        big += "REC" + std::to_string(i) + "=001 002 003 \r\n";
    const std::string source = testenv::Root() + "/big-path.tmp";
    testenv::WriteFile(source, big);
    const auto leftover = [&] {
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("." + base + ".", 0) == 0)
                return e.path().string();
        }
        return std::string();
    };
    for (int round = 0; round < 40 && leftover().empty(); ++round) {
        QProcess writer;
        writer.start(
            QString::fromStdString(testenv::BuildDir() + "/bin/fault_save_writer"),
            {QString::fromStdString(source), QString::fromStdString(source), QString::fromStdString(target)});
        if (!writer.waitForStarted(10000))
            return {};
        writer.waitForReadyRead(5000);
        QThread::usleep(static_cast<unsigned>(round % 7) * 700);
        writer.kill();
        writer.waitForFinished(10000);
    }
    return leftover();
}

class Start : public maindialog::Fixture {
protected:
    void SetUp() override {
        m_state = win::GetWindowsDirectory();
        fs::remove_all(m_state + "/recovered");
        fs::remove(m_state + "/a3dsave.tmp");
        Fixture::SetUp();
    }
    void TearDown() override {
        Fixture::TearDown();
        fs::remove_all(m_state + "/recovered");
        fs::remove(m_state + "/a3dsave.tmp");
    }
    // One start: the dialog made, then gone.
    void StartOnce() {
        m_prompts.messages.clear();
        ASSERT_TRUE(OpenDialog());
        CloseDialog();
    }
    // The file the start said it kept the path as.
    std::string Kept() const {
        const std::string prefix = "The path of an earlier session was not saved. It has been kept as ";
        for (const auto& m : m_prompts.messages)
            if (m.text.rfind(prefix, 0) == 0)
                return m.text.substr(prefix.size(), m.text.size() - prefix.size() - 1);
        return {};
    }

    sound::testing::Loopback m_loopback;
    std::string m_state;
};

// Twenty kept paths stamped in the future (the clock was set back since): the path kept now is
// never the one pruned, nor is it pruned at the next start.
TEST_F(Start, APathKeptAfterTheClockWentBackIsNeverPruned) {
    const std::string recovered = m_state + "/recovered";
    const time_t hourAgo = ::time(nullptr) - 3600;
    for (int i = 0; i < 20; ++i) {
        const std::string file =
            recovered + "/2099-01-01_00-00-" + (i < 10 ? "0" : "") + std::to_string(i) + ".a3d";
        testenv::WriteFile(file, "old");
        WrittenAt(file, hourAgo + i);
    }
    testenv::WriteFile(m_state + "/a3dsave.tmp", kPath);
    ASSERT_NO_FATAL_FAILURE(StartOnce());
    const std::string first = Kept();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(testenv::ReadFile(first), kPath);

    testenv::WriteFile(m_state + "/a3dsave.tmp", kPath + "REC01=004 005 006 \r\n");
    ASSERT_NO_FATAL_FAILURE(StartOnce());
    const std::string second = Kept();
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_EQ(testenv::ReadFile(first), kPath) << "the earlier recovered path was pruned";
    EXPECT_EQ(testenv::ReadFile(second), kPath + "REC01=004 005 006 \r\n");
    size_t count = 0;
    for (const auto& e : fs::directory_iterator(recovered))
        count += e.path().extension() == ".a3d";
    EXPECT_EQ(count, 20u);
    // The two oldest written went, whatever their stamps.
    EXPECT_FALSE(fs::exists(recovered + "/2099-01-01_00-00-00.a3d"));
    EXPECT_FALSE(fs::exists(recovered + "/2099-01-01_00-00-01.a3d"));
}

// A save killed mid-way (the save's own copy, killed with SIGKILL) leaves a hidden temporary;
// the next start removes it, but not one a live writer holds, nor a file of the user's that only
// looks alike.
TEST_F(Start, TheStartRemovesTheTemporariesOfAKilledSaveButNotALiveOne) {
    const std::string folder = testenv::Root() + "/songs";
    const std::string a3d = folder + "/walk.a3d";
    testenv::WriteFile(a3d, kPath);
    // A save to the folder, so the program knows it writes there.
    testenv::WriteFile(m_state + "/a3dsave.tmp", kPath);
    {
        m_dlg = std::make_unique<CQuorvelDlg>();
        ASSERT_TRUE(m_dlg->Create());
        testenv::WriteFile(m_dlg->WorkFilePath(), kPath);
        m_prompts.fileAnswers = {a3d};
        m_dlg->OnClickSaveA3d();
        m_dlg->DestroyWindow();
        m_dlg.reset();
    }
    // Saves killed mid-way, over the saved file and over the work file.
    std::vector<std::string> stale;
    for (const std::string& target : {a3d, m_state + "/a3dsave.tmp"}) {
        const std::string left = KillASaveMidway(target);
        ASSERT_FALSE(left.empty()) << "no kill landed inside a save of " << target;
        stale.push_back(left);
    }
    const std::string live = folder + "/.walk.a3d.Live01";
    testenv::WriteFile(live, "being written");
    const std::string users[] = {folder + "/.walk.a3d.bak", folder + "/.notes.txt.Ab12Cd",
                                 folder + "/walk.a3d.Ab12Cd"};
    for (const std::string& f : users)
        testenv::WriteFile(f, "mine");
    // The live writer: another process holding its temporary as the writer does.
    QProcess holder;
    holder.start("flock", {QString::fromStdString(live), "-c", "echo held; sleep 20"});
    ASSERT_TRUE(holder.waitForReadyRead(5000)) << "flock(1) is needed to hold a file";

    testenv::WriteFile(m_state + "/a3dsave.tmp", "");
    ASSERT_NO_FATAL_FAILURE(StartOnce());
    for (const std::string& f : stale)
        EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_TRUE(fs::exists(live));
    for (const std::string& f : users)
        EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_TRUE(fs::exists(a3d)); // whole: the save's own test holds it to that
    holder.kill();
    holder.waitForFinished();
}

} // namespace
