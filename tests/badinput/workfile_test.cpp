// Work files and .a3d files damaged by hand, read the way the program reads them: a path ends at
// its first missing sample, values are cut to the read buffer, numbers saturate. Loading an .a3d
// file whose WAV path names no readable file says so and leaves the sound system torn down.

#include "app/QuorvelDlg.h"
#include "audio/AudioDevice.h"
#include "AudioListener.h"
#include "audio/AudioSource.h"
#include "recording/WorkFile.h"
#include "rm/d3drm.h"
#include "sound/testing.h"
#include "testenv.h"
#include "ui/prompt.h"
#include "ui/testing.h"
#include "win/files.h"
#include "win/profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>

namespace {

struct FileCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> samples; // the path as playback reads it, up to the first missing key
    std::string wave;                 // "PN"
};

// A literal's bytes, NULs included.
template <size_t N> std::string B(const char (&s)[N]) {
    return std::string(s, N - 1);
}

std::vector<std::string> PathOf(const std::string& file) {
    std::vector<std::string> out;
    for (int i = 0; i < 200; ++i) {
        std::string s = ReadSample(file, i);
        if (s.empty())
            break;
        out.push_back(std::move(s));
    }
    return out;
}

std::string WaveOf(const std::string& file) {
    char buffer[A3D_VALUE_BUFFER];
    const DWORD n = GetPrivateProfileStringA(A3D_SECTION_PATHNAME, A3D_KEY_PATHNAME, "", buffer,
                                             sizeof buffer, file.c_str());
    return std::string(buffer, n);
}

TEST(BadWorkFile, EachDamageReadsAsTheProfileRulesSay) {
    const std::string head = "[PathName]\r\nPN=/snd/walk.wav\r\n[A3dRecPos]\r\n";
    const std::string longValue(300, '7');
    const FileCase cases[] = {
        {"no sample section", "[PathName]\r\nPN=/snd/walk.wav\r\n", {}, "/snd/walk.wav"},
        {"no path section", "[A3dRecPos]\r\nREC00=001 002 003 \r\n", {"001 002 003 "}, ""},
        {"empty file", "", {}, ""},
        // The first of duplicates is the one read; a second section's keys are not part of it.
        {"duplicate sections",
         head + "REC00=001 001 001 \r\n[A3dRecPos]\r\nREC00=002 002 002 \r\nREC01=003 003 003 \r\n"
                "[PathName]\r\nPN=/snd/other.wav\r\n",
         {"001 001 001 "},
         "/snd/walk.wav"},
        {"duplicate keys",
         head + "REC00=001 001 001 \r\nREC00=009 009 009 \r\nREC01=002 002 002 \r\n",
         {"001 001 001 ", "002 002 002 "},
         "/snd/walk.wav"},
        {"a key without '=' ends the path there",
         head + "REC00=001 001 001 \r\nREC01 002 002 002\r\nREC02=3\r\n",
         {"001 001 001 "},
         "/snd/walk.wav"},
        {"blanks around the key are not part of it; the value keeps its own",
         head + "  REC00 = 1 2 3\r\n",
         {" 1 2 3"},
         "/snd/walk.wav"},
        {"a value of 300 characters is cut to the buffer less one",
         head + "REC00=" + longValue + "\r\n",
         {longValue.substr(0, A3D_VALUE_BUFFER - 1)},
         "/snd/walk.wav"},
        {"bare line feeds",
         "[PathName]\nPN=/snd/walk.wav\n[A3dRecPos]\nREC00=001 002 003 \n",
         {"001 002 003 "},
         "/snd/walk.wav"},
        {"a last line without its line end is read",
         head + "REC00=001 002 003 \r\nREC01=004 005 006 ",
         {"001 002 003 ", "004 005 006 "},
         "/snd/walk.wav"},
        {"invalid UTF-8 passes through as bytes",
         "[PathName]\r\nPN=/snd/\xff\xfe\xc3(.wav\r\n[A3dRecPos]\r\nREC00=\x80\xbf 2 3 \r\n",
         {"\x80\xbf 2 3 "},
         "/snd/\xff\xfe\xc3(.wav"},
        {"binary garbage around the sections",
         B("\x00\x01\xff\r\n") + head + B("REC00=1 2 3\x00junk\r\n\x1b[2J\r\n"),
         {B("1 2 3\x00junk")},
         "/snd/walk.wav"},
        {"garbage in place of a section line", B("\x00[A3dRecPos]\r\nREC00=1 2 3\r\n"), {}, ""},
    };
    const std::string file = testenv::Root() + "/damaged.a3d";
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        testenv::WriteFile(file, c.bytes);
        EXPECT_EQ(PathOf(file), c.samples);
        EXPECT_EQ(WaveOf(file), c.wave);
    }
}

// A key that would be written as a comment or a section header could not be read back, and the
// latter would move every later key into another section: such writes are refused.
TEST(BadWorkFile, WritesOfKeysThatWouldNotReadBackAreRefused) {
    const std::string file = testenv::Root() + "/keys.a3d";
    const std::string bytes = "[A3dRecPos]\r\nREC00=001 002 003 \r\n";
    for (const char* key : {";REC01", "[REC01", "  ;REC01", "\t[A3dRecPos", "", "  "}) {
        SCOPED_TRACE(std::string("key \"") + key + "\"");
        testenv::WriteFile(file, bytes);
        EXPECT_FALSE(WritePrivateProfileStringA(A3D_SECTION_POSITIONS, key, "004 005 006 ", file.c_str()));
        EXPECT_EQ(testenv::ReadFile(file), bytes);
    }
    ASSERT_TRUE(WritePrivateProfileStringA(A3D_SECTION_POSITIONS, " REC01 ", "004 005 006 ", file.c_str()));
    EXPECT_EQ(PathOf(file), (std::vector<std::string>{"001 002 003 ", "004 005 006 "}));
}

// A FIFO chosen as an .a3d file must not wait for a writer: it reads as no file.
TEST(BadWorkFile, AFifoReadsAsMissingWithoutWaiting) {
    const std::string fifo = testenv::Root() + "/path.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(WaveOf(fifo), "");
    EXPECT_FALSE(win::CopyFile(fifo, testenv::Root() + "/copy.a3d", true));
}

// Numbers past 32 bits saturate at the int's limits, as strtol does at its own: defined, and
// never wrapped into a position of the other sign.
TEST(BadWorkFile, NumbersThatOverflowSaturate) {
    const std::pair<const char*, PathSample> cases[] = {
        {"2147483647 -2147483648 0", {INT_MAX, INT_MIN, 0}},
        {"2147483648 -2147483649 4294967296", {INT_MAX, INT_MIN, INT_MAX}},
        {"99999999999999999999999999 -99999999999999999999999999 +4294967295", {INT_MAX, INT_MIN, INT_MAX}},
        {"-4294967296 00000000000000000000000000012 -0000000000000000000000000060", {INT_MIN, 12, -60}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseSample(text), expected) << text;
}

// The main dialog without its window: scene frames for the marker, sound on the loopback device.
class A3dLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ui::SetPromptService(&prompts);
        dlg.m_szWindowsDir = win::GetWindowsDirectory();
        ASSERT_EQ(Direct3DRMCreate(&dlg.m_pD3DRM), S_OK);
        ASSERT_EQ(dlg.m_pD3DRM->CreateFrame(nullptr, &dlg.m_pScene), S_OK);
        ASSERT_EQ(dlg.m_pD3DRM->CreateFrame(dlg.m_pScene, &dlg.m_pMarkerFrame), S_OK);
        ASSERT_EQ(dlg.CreateAudio(), 0);
    }
    void TearDown() override {
        dlg.KillTimer(TIMER_PLAY);
        for (IDirect3DRMFrame** f : {&dlg.m_pMarkerFrame, &dlg.m_pScene})
            if (*f) {
                (*f)->Release();
                *f = nullptr;
            }
        dlg.m_pD3DRM->Release();
        dlg.m_pD3DRM = nullptr;
        ui::SetPromptService(nullptr);
    }
    // Loads an .a3d file; the sound's boxes it showed (the hosted controls are absent here, so
    // their wrappers' own complaints are left out).
    std::vector<std::string> Load(const std::string& a3dBytes) {
        const std::string a3d = testenv::Root() + "/load.a3d";
        testenv::WriteFile(a3d, a3dBytes);
        prompts.fileAnswers = {a3d};
        prompts.messages.clear();
        dlg.OnClickLoadA3d();
        std::vector<std::string> texts;
        for (const auto& m : prompts.messages)
            if (m.caption == "A3D Tutorial")
                texts.push_back(m.text);
        return texts;
    }

    sound::testing::Loopback loop;
    ui::ScriptedPrompts prompts;
    CQuorvelDlg dlg;
};

TEST_F(A3dLoad, AWavePathThatNamesNoReadableFileSaysSoAndTheFileIsStillTaken) {
    const std::string folder = testenv::Root() + "/sounds";
    const std::string fifo = testenv::Root() + "/sounds.fifo";
    ::mkdir(folder.c_str(), 0700);
    ::mkfifo(fifo.c_str(), 0600);
    const struct {
        std::string wave;
        std::string reason;
    } cases[] = {{folder, "not a file (a folder or a device)"},
                 {fifo, "not a file (a folder or a device)"},
                 {"/dev/zero", "not a file (a folder or a device)"},
                 {testenv::Root() + "/gone.wav", "the file does not exist"}};
    for (const auto& [wave, reason] : cases) {
        SCOPED_TRACE(wave);
        const std::string a3d = "[PathName]\r\nPN=" + wave + "\r\n[A3dRecPos]\r\nREC00=001 002 003 \r\n";
        EXPECT_EQ(Load(a3d),
                  std::vector<std::string>{"Error, " + wave + " could not be loaded\nReason: " + reason +
                                           ". Accepted: WAV in any chunk order and sample format, RF64, "
                                           "AIFF, FLAC, Ogg Vorbis and Opus."});
        EXPECT_EQ(dlg.m_pAudio, nullptr) << "a failed load tears the sound system down";
        // The path itself is loaded all the same.
        EXPECT_EQ(testenv::ReadFile(dlg.WorkFilePath()), a3d);
    }
}

TEST_F(A3dLoad, WithoutAPathSectionTheEmptyPathFails) {
    EXPECT_EQ(Load("[A3dRecPos]\r\nREC00=001 002 003 \r\n"),
              std::vector<std::string>{
                  "Error,  could not be loaded\nReason: the file does not exist. Accepted: WAV in any chunk "
                  "order and sample format, RF64, AIFF, FLAC, Ogg Vorbis and Opus."});
}

// Saturated numbers go through playback like any other position, with nothing undefined on the
// way to the marker, the read-outs and the sound.
TEST_F(A3dLoad, PlayingBackOverflowingNumbersStaysDefined) {
    Load("[A3dRecPos]\r\nREC00=99999999999 -99999999999 4294967296 \r\nREC01=-05 012 060 \r\n");
    dlg.OnClickPlay();
    dlg.OnTimer(TIMER_PLAY);
    dlg.OnTimer(TIMER_PLAY);
    EXPECT_EQ((std::array{dlg.m_nPosX, dlg.m_nPosY, dlg.m_nPosZ}), (std::array{-5, 12, 60}));
    dlg.OnTimer(TIMER_PLAY);
    EXPECT_FALSE(dlg.m_bPlaying);
}

} // namespace
