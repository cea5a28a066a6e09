// A recording whose work file stops taking writes (a full disk, a file size limit, a file made
// read-only) stops at the first failed sample and says so; every sample written before stays
// readable and the file stays whole. A read-only folder alone costs nothing: samples are
// appended to the file in place.

#include "app/QuorvelDlg.h"
#include "recording/WorkFile.h"
#include "rm/d3drm.h"
#include "testenv.h"
#include "ui/prompt.h"
#include "ui/testing.h"
#include "win/files.h"
#include "win/profile.h"

#include "readonly.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

struct Fault {
    const char* name;
    // Makes the work file in `folder` refuse further writes; false when this machine cannot.
    std::function<bool(const std::string& folder, const std::string& work)> apply;
    std::function<void(const std::string& folder, const std::string& work)> undo;
    bool stops;
};

bool FillDisk(const std::string& folder) {
    std::ofstream filler(folder + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size()))
        ;
    return true;
}

rlimit g_savedLimit{};

const Fault kFaults[] = {
    {"full disk", [](const std::string& folder, const std::string&) { return FillDisk(folder); },
     [](const std::string& folder, const std::string&) { std::remove((folder + "/filler").c_str()); }, true},
    {"file size limit",
     [](const std::string&, const std::string& work) {
         struct stat st {};
         if (::stat(work.c_str(), &st) != 0 || ::getrlimit(RLIMIT_FSIZE, &g_savedLimit) != 0)
             return false;
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit limit = g_savedLimit;
         // Room for a few samples and half of one more: the cut write is taken back off.
         limit.rlim_cur = static_cast<rlim_t>(st.st_size) + 3 * 20 + 10;
         return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
     },
     [](const std::string&, const std::string&) { ::setrlimit(RLIMIT_FSIZE, &g_savedLimit); }, true},
    {"work file made read-only",
     [](const std::string&, const std::string& work) { return wintest::MakeReadOnly(work); },
     [](const std::string&, const std::string& work) { wintest::Restore(work); }, true},
    {"work folder made read-only",
     [](const std::string& folder, const std::string&) { return wintest::MakeReadOnly(folder); },
     [](const std::string& folder, const std::string&) { wintest::Restore(folder); }, false},
};

class RecordingFault : public ::testing::TestWithParam<Fault> {
protected:
    void SetUp() override {
        ui::SetPromptService(&prompts);
        folder = testenv::Root() + "/work-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        // A small disk of its own where one may be mounted; else the folder is on the test's disk.
        if (std::string(GetParam().name) == "full disk") {
            if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
                GTEST_SKIP() << "no tmpfs can be mounted here";
            mounted = true;
        }
        dlg.m_szWindowsDir = folder;
        ASSERT_EQ(Direct3DRMCreate(&dlg.m_pD3DRM), S_OK);
        ASSERT_EQ(dlg.m_pD3DRM->CreateFrame(nullptr, &dlg.m_pScene), S_OK);
        ASSERT_EQ(dlg.m_pD3DRM->CreateFrame(dlg.m_pScene, &dlg.m_pMarkerFrame), S_OK);
        dlg.m_szWavePath = "/snd/walk.wav";
    }
    void TearDown() override {
        dlg.KillTimer(TIMER_RECORD);
        for (IDirect3DRMFrame** f : {&dlg.m_pMarkerFrame, &dlg.m_pScene})
            if (*f) {
                (*f)->Release();
                *f = nullptr;
            }
        if (dlg.m_pD3DRM) {
            dlg.m_pD3DRM->Release();
            dlg.m_pD3DRM = nullptr;
        }
        if (mounted)
            ::umount2(folder.c_str(), MNT_DETACH);
        ui::SetPromptService(nullptr);
    }
    // One timer tick with the source at a position of its own.
    void Tick(int i) {
        dlg.m_nPosX = i % 121 - 60;
        dlg.m_nPosY = i % 7;
        dlg.m_nPosZ = -(i % 60);
        dlg.OnTimer(TIMER_RECORD);
    }

    static inline int counter = 0;
    ui::ScriptedPrompts prompts;
    CQuorvelDlg dlg;
    std::string folder;
    bool mounted = false;
};

TEST_P(RecordingFault, StopsAtTheFirstFailedWriteAndKeepsWhatWasWritten) {
    const Fault& fault = GetParam();
    const std::string work = dlg.WorkFilePath();
    dlg.OnRecordEvent(0, 1);
    ASSERT_TRUE(dlg.m_bRecording);
    constexpr int kBefore = 5, kBound = 2000;
    int ticks = 0;
    for (; ticks < kBefore; ++ticks)
        Tick(ticks);
    ASSERT_TRUE(fault.apply(folder, work)) << "the fault could not be made here";
    for (; ticks < kBound && dlg.m_bRecording; ++ticks)
        Tick(ticks);
    fault.undo(folder, work);

    if (!fault.stops) {
        EXPECT_TRUE(dlg.m_bRecording);
        EXPECT_TRUE(prompts.messages.empty());
    } else {
        EXPECT_FALSE(dlg.m_bRecording);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text,
                  "Recording stopped: the path could not be written to " + work + ".");
    }
    // Every sample the recording kept is whole, in order, and ends where the writes ended.
    const int kept = fault.stops ? ticks - 1 : ticks;
    EXPECT_GE(kept, kBefore);
    for (int i = 0; i < kept; ++i)
        ASSERT_EQ(ReadSample(work, i), FormatSample(i % 121 - 60, i % 7, -(i % 60))) << "sample " << i;
    EXPECT_EQ(ReadSample(work, kept), "");
    char wave[64];
    GetPrivateProfileStringA("PathName", "PN", "", wave, sizeof wave, work.c_str());
    EXPECT_STREQ(wave, "/snd/walk.wav");
    const std::string bytes = testenv::ReadFile(work);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\n') << "no torn line is left at the end";
}

INSTANTIATE_TEST_SUITE_P(Faults, RecordingFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& i) {
                             std::string n = i.param.name;
                             for (char& c : n)
                                 if (c == ' ' || c == '-')
                                     c = '_';
                             return n;
                         });

} // namespace
