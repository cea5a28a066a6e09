/*
 * Drives the main dialog's record, play, save and load handlers by calling them directly, then
 * checks the bytes on disk, the dialog's fields, the prompts shown and the calls logged by the
 * test double. Each test gets a fresh dialog and its own folder, and most call the timer handler
 * by hand so that the number of ticks is exact. Recording and loading fill the work file, while
 * playback and saving read it, so a test can also write that file itself and start in the middle.
 * The log, the prompt service and the file permissions outlive a test and are therefore reset or
 * restored around each one.
 */
#include "readonly.h"
#include "app/QuorvelDlg.h"
#include "audio/AudioSource.h"
#include "dialog_double.h"
#include "recording/WorkFile.h"
#include "testenv.h"
#include "ui/prompt.h"
#include "ui/testing.h"
#include "ui/resource.h"
#include "win/files.h"
#include "win/profile.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Position = std::array<int, 3>; // sound X, Y, Z

class MainDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The resource module and the scripted prompts are installed before Create so that the
        // dialog already has them while it is being built. The log is shared between tests, so it
        // is emptied here too.
        ui::SetCurrentResourceModule({":/quorvel"});
        ui::SetPromptService(&prompts);
        rectest::Log() = {};
        ASSERT_TRUE(dlg.Create());
        work = dlg.WorkFilePath();
        // In a parameterised test the name contains a slash, as in
        // "WritesTheChosenFileOrNothing/new_name", so this can be a nested folder; mkpath makes
        // the levels in between. Leftovers of an earlier run are removed first.
        folder = testenv::Root() + "/a3d-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(QString::fromStdString(folder)).removeRecursively();
        QDir().mkpath(QString::fromStdString(folder));
    }
    void TearDown() override {
        // Stops both timers while the window still exists, since a failed assertion can leave a
        // recording or playback running.
        dlg.KillTimer(TIMER_RECORD);
        dlg.KillTimer(TIMER_PLAY);
        dlg.DestroyWindow();
        ui::SetPromptService(nullptr);
        // Undoes MakeReadOnly wherever a test may have used it. Doing this here rather than in the
        // tests means that a failed ASSERT cannot leave a read-only folder to the next one.
        wintest::Restore(folder);
        wintest::Restore(work);
        wintest::Restore(win::GetWindowsDirectory());
    }
    // The second argument of OnRecordEvent starts (1) or stops (0) the recording. No event loop
    // runs in between, so the real timer adds no ticks and the file gets one sample per entry of
    // path.
    void Record(const std::vector<Position>& path) {
        dlg.OnRecordEvent(0, 1);
        for (const Position& p : path) {
            dlg.m_nPosX = p[0];
            dlg.m_nPosY = p[1];
            dlg.m_nPosZ = p[2];
            dlg.OnTimer(TIMER_RECORD);
        }
        dlg.OnRecordEvent(0, 0);
    }
    // Plays until the path ends (or a bound): the sound positions applied, the last being the end.
    std::vector<Position> PlayToEnd(int bound = 1000) {
        rectest::Log().positions.clear();
        dlg.OnClickPlay();
        // The bound keeps a playback that fails to end from hanging the test.
        for (int i = 0; i < bound && dlg.m_bPlaying; ++i)
            dlg.OnTimer(TIMER_PLAY);
        std::vector<Position> out;
        // The log holds the marker's axes, which are (Y, -X, Z) of the sound's. The sound position
        // (-5, 12, 60) is logged as (12, 5, 60) and turned back here.
        for (const auto& [u, v, w] : rectest::Log().positions)
            out.push_back({static_cast<int>(-v), static_cast<int>(u), static_cast<int>(w)});
        return out;
    }
    std::string File(const std::string& name) const { return folder + "/" + name; }

    // Declared before dlg so that it is destroyed after it; the prompt service points at this
    // object.
    ui::ScriptedPrompts prompts;
    CQuorvelDlg dlg;
    std::string work, folder;
};

// Without CreateMarker the dialog has no sound, and both handlers must return before they touch
// the work file or set their flags.
TEST_F(MainDialog, WithoutASoundNothingRecordsOrPlays) {
    dlg.OnRecordEvent(0, 1);
    dlg.OnClickPlay();
    EXPECT_FALSE(dlg.m_bRecording);
    EXPECT_FALSE(dlg.m_bPlaying);
    EXPECT_FALSE(win::FileExists(work));
}

TEST_F(MainDialog, RecordingWritesTheWaveAndOneSamplePerTick) {
    dlg.CreateMarker();
    dlg.m_szWavePath = "/snd/walk.wav";
    // An older path of three samples. Were its section kept, the file would begin with it and not
    // with the new [PathName].
    testenv::WriteFile(work,
                       "[A3dRecPos]\r\nREC00=001 001 001 \r\nREC01=001 001 001 \r\nREC02=009 009 009 \r\n");
    std::vector<Position> path;
    // 102 samples take the index past REC99, where the key grows to three digits. The first sample
    // is picked by hand to cover a negative value, a two-digit value and the upper limit 60.
    for (int i = 0; i < 102; ++i)
        path.push_back({i == 0 ? -5 : i % 121 - 60, i == 0 ? 12 : i % 61, i == 0 ? 60 : -(i % 13)});
    Record(path);
    const std::string bytes = testenv::ReadFile(work);
    // Starting a recording discards the previous one.
    EXPECT_EQ(bytes.rfind("[PathName]\r\nPN=/snd/walk.wav\r\n[A3dRecPos]\r\nREC00=-05 012 060 \r\n", 0), 0u);
    // For i = 99 the values are 99 - 60 = 39, 99 - 61 = 38 and -(99 - 91) = -8. Each is padded to
    // three characters, with the minus sign counted among them, and followed by a space.
    EXPECT_NE(bytes.find("\r\nREC99=039 038 -08 \r\nREC100=040 039 -09 \r\nREC101=041 040 -10 \r\n"),
              std::string::npos);
    EXPECT_EQ(dlg.m_nRecIndex, 102);
    EXPECT_FALSE(dlg.m_bRecording);
    // One position for each of the 102 samples, then the return to the origin.
    EXPECT_EQ(PlayToEnd().size(), 103u);
}

struct PlaybackCase {
    const char* name;
    // With nullopt the test writes no work file, which differs from writing an empty one.
    std::optional<std::string> workFile;
    std::vector<Position> applied; // before the end of the path puts the source at the origin
};

class Playback : public MainDialog, public ::testing::WithParamInterface<PlaybackCase> {};

TEST_P(Playback, AppliesEachSampleThenReturnsToTheOrigin) {
    dlg.CreateMarker();
    if (GetParam().workFile)
        testenv::WriteFile(work, *GetParam().workFile);
    std::vector<Position> expected = GetParam().applied;
    expected.push_back({0, 0, 0});
    EXPECT_EQ(PlayToEnd(), expected);
    EXPECT_FALSE(dlg.m_bPlaying);
    EXPECT_EQ((Position{dlg.m_nPosX, dlg.m_nPosY, dlg.m_nPosZ}), (Position{0, 0, 0}));
}

// Samples REC00 to REC100, built with the production formatting. LongPathPositions has to use the
// same three expressions, or the case compares two different paths.
std::string LongPath() {
    std::string bytes = "[A3dRecPos]\r\n";
    for (int i = 0; i < 101; ++i)
        bytes += SampleKey(i) + "=" + FormatSample(i % 61, -(i % 61), 1) + "\r\n";
    return bytes;
}
std::vector<Position> LongPathPositions() {
    std::vector<Position> out;
    for (int i = 0; i < 101; ++i)
        out.push_back({i % 61, -(i % 61), 1});
    return out;
}

// A path ends at the first key that is missing or empty, so anything after the gap is ignored and
// a file without REC00 plays nothing. A value of a single space is still a sample. Missing or
// non-numeric fields read as zero without shifting the others: "abc 5 x" gives (0, 5, 0).
INSTANTIATE_TEST_SUITE_P(
    Table, Playback,
    ::testing::Values(PlaybackCase{"exact",
                                   "[A3dRecPos]\r\nREC00=-05 012 060 \r\nREC01=100 -60 000 \r\n",
                                   {{-5, 12, 60}, {100, -60, 0}}},
                      PlaybackCase{"past_one_hundred", LongPath(), LongPathPositions()},
                      PlaybackCase{"short_and_text_values_read_as_zero",
                                   "[A3dRecPos]\r\nREC00=7 8\r\nREC01=abc 5 x\r\nREC02= \r\nREC03=1\r\n",
                                   {{7, 8, 0}, {0, 5, 0}, {0, 0, 0}, {1, 0, 0}}},
                      PlaybackCase{"missing_first_sample", "[A3dRecPos]\r\nREC01=001 001 001 \r\n", {}},
                      PlaybackCase{"empty_value_ends_the_path",
                                   "[A3dRecPos]\r\nREC00=001 002 003 \r\nREC01=\r\nREC02=4 4 4\r\n",
                                   {{1, 2, 3}}},
                      PlaybackCase{"no_work_file", std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainDialog, PlayAgainRestartsFromTheFirstSample) {
    dlg.CreateMarker();
    testenv::WriteFile(work,
                       "[A3dRecPos]\r\nREC00=001 000 000 \r\nREC01=002 000 000 \r\nREC02=003 000 000 \r\n");
    // Two ticks reach REC01, whose X is 2. The second click must rewind rather than stop or go on,
    // so its first tick applies REC00 again with X = 1.
    dlg.OnClickPlay();
    dlg.OnTimer(TIMER_PLAY);
    dlg.OnTimer(TIMER_PLAY);
    EXPECT_EQ(dlg.m_nPosX, 2);
    dlg.OnClickPlay();
    dlg.OnTimer(TIMER_PLAY);
    EXPECT_EQ(dlg.m_nPosX, 1);
    EXPECT_TRUE(dlg.m_bPlaying);
}

TEST_F(MainDialog, RealTimersRecordAndPlayEvenWhileABoxIsOpen) {
    dlg.CreateMarker();
    dlg.m_nPosX = 3;
    dlg.OnRecordEvent(0, 1);
    // A message box open on top: ticks go on inside its loop.
    prompts.whileOpen = [] { QTest::qWait(300); };
    AfxMessageBox("busy");
    prompts.whileOpen = nullptr;
    dlg.OnRecordEvent(0, 0);
    const int recorded = dlg.m_nRecIndex;
    // Only a lower bound, because the number of real ticks in 300 ms varies with the load on the
    // machine.
    EXPECT_GE(recorded, 3);
    EXPECT_EQ(ReadSample(work, recorded - 1), "003 000 000 ");
    EXPECT_EQ(ReadSample(work, recorded), "");

    dlg.m_nPosX = 9;
    dlg.OnClickPlay();
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.m_bPlaying, 5000);
    // Playback counts in the same field as recording, and the tick that finds the end counts as
    // well, so it stops one past the number of samples.
    EXPECT_EQ(dlg.m_nRecIndex, recorded + 1);
    EXPECT_EQ(dlg.m_nPosX, 0);
}

TEST_F(MainDialog, AFailedWriteStopsTheRecordingAndSaysSo) {
    dlg.CreateMarker();
    dlg.m_nPosX = 4;
    dlg.OnRecordEvent(0, 1);
    for (int i = 0; i < 5; ++i)
        dlg.OnTimer(TIMER_RECORD);
    // The first five samples are on disk by now, so the sixth tick is the one whose write fails.
    ASSERT_TRUE(wintest::MakeReadOnly(work));
    dlg.OnTimer(TIMER_RECORD);
    EXPECT_FALSE(dlg.m_bRecording);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Recording stopped: the path could not be written to " + work + ".");
    // What was written stays readable, and no tick runs any more.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ReadSample(work, i), "004 000 000 ");
    EXPECT_EQ(ReadSample(work, 5), "");
    // Long enough for a timer left running to tick again, which would raise the index or open a
    // second box. The index is 6 and not 5 because the failed tick was counted too.
    QTest::qWait(150);
    EXPECT_EQ(dlg.m_nRecIndex, 6);
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(MainDialog, ARecordingThatCannotStartSaysSo) {
    dlg.CreateMarker();
    // This is what makes the start fail. The wait further down then shows that no recording timer
    // was left behind: the index stays at 0.
    ASSERT_TRUE(wintest::MakeReadOnly(win::GetWindowsDirectory()));
    dlg.OnRecordEvent(0, 1);
    EXPECT_FALSE(dlg.m_bRecording);
    ASSERT_EQ(prompts.messages.size(), 1u);
    QTest::qWait(120);
    EXPECT_EQ(dlg.m_nRecIndex, 0);
}

// ---- saving ----------------------------------------------------------------------------------

struct SaveCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> before; // files in the folder
    std::string chosen;                                      // "" cancels
    std::vector<int> answers;
    std::vector<std::pair<std::string, std::string>> after; // content "" = must not exist
    // Counts message boxes only; the file dialog is checked separately.
    size_t questions;
};

class Save : public MainDialog, public ::testing::WithParamInterface<SaveCase> {};

const std::string kPath = "[PathName]\r\nPN=/snd/walk.wav\r\n[A3dRecPos]\r\nREC00=001 002 003 \r\n";

TEST_P(Save, WritesTheChosenFileOrNothing) {
    const SaveCase& c = GetParam();
    for (const auto& [name, bytes] : c.before)
        testenv::WriteFile(File(name), bytes);
    dlg.CreateMarker();
    // Starts a recording so that saving has one to stop, then replaces the work file with known
    // bytes to compare the saved copy against.
    dlg.OnRecordEvent(0, 1);
    testenv::WriteFile(work, kPath);
    prompts.fileAnswers = {c.chosen.empty() ? "" : File(c.chosen)};
    prompts.messageAnswers = c.answers;
    dlg.OnClickSaveA3d();
    // Saving stops a recording even when nothing is saved.
    EXPECT_FALSE(dlg.m_bRecording);
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_FALSE(prompts.fileDialogs[0].open);
    EXPECT_EQ(prompts.fileDialogs[0].filter, "A3D files (*.a3d) |*.a3d|");
    // With this flag the file dialog itself asks before an existing name is accepted. The handler
    // therefore needs its own question only when adding ".a3d" leads to a file the user did not
    // pick.
    EXPECT_EQ(prompts.fileDialogs[0].flags, OFN_OVERWRITEPROMPT);
    EXPECT_EQ(prompts.messages.size(), c.questions);
    for (const auto& [name, bytes] : c.after) {
        if (bytes.empty())
            EXPECT_FALSE(win::FileExists(File(name))) << name;
        else
            EXPECT_EQ(testenv::ReadFile(File(name)), bytes) << name;
    }
}

// "walk" becomes "walk.a3d", while a name that already has the extension is left as it is. With
// "walk.a3d" on disk, choosing it outright brings no message box, but choosing "walk" brings one,
// and answering No keeps the old bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, Save,
    ::testing::Values(
        SaveCase{"new_name", {}, "walk", {}, {{"walk.a3d", kPath}, {"walk", ""}}, 0},
        SaveCase{
            "new_name_with_extension", {}, "walk.a3d", {}, {{"walk.a3d", kPath}, {"walk.a3d.a3d", ""}}, 0},
        SaveCase{"existing_file_chosen", {{"walk.a3d", "old"}}, "walk.a3d", {}, {{"walk.a3d", kPath}}, 0},
        SaveCase{
            "name_whose_a3d_exists_yes", {{"walk.a3d", "old"}}, "walk", {IDYES}, {{"walk.a3d", kPath}}, 1},
        SaveCase{"name_whose_a3d_exists_no", {{"walk.a3d", "old"}}, "walk", {IDNO}, {{"walk.a3d", "old"}}, 1},
        SaveCase{"cancelled", {}, "", {}, {{"walk.a3d", ""}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainDialog, SaveAsksAboutTheExtendedName) {
    testenv::WriteFile(File("walk.a3d"), "old");
    testenv::WriteFile(work, kPath);
    prompts.fileAnswers = {File("walk")};
    prompts.messageAnswers = {IDNO};
    dlg.OnClickSaveA3d();
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The low four bits of the type hold the button set; the mask drops the icon and other flags.
    EXPECT_EQ(prompts.messages[0].type & 0xF, MB_YESNO);
    EXPECT_NE(prompts.messages[0].text.find(File("walk.a3d")), std::string::npos);
}

TEST_F(MainDialog, SaveWithNothingRecordedDoesNothing) {
    dlg.OnClickSaveA3d();
    EXPECT_TRUE(prompts.fileDialogs.empty());
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(MainDialog, AFailedSaveKeepsTheOldFileWholeAndSaysSo) {
    testenv::WriteFile(File("walk.a3d"), "old");
    testenv::WriteFile(work, kPath);
    // Has to come after the old file is written. The chosen name already ends in ".a3d", so no
    // question is asked and the only message is the error.
    ASSERT_TRUE(wintest::MakeReadOnly(folder));
    prompts.fileAnswers = {File("walk.a3d")};
    dlg.OnClickSaveA3d();
    EXPECT_EQ(testenv::ReadFile(File("walk.a3d")), "old");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "The path could not be saved to " + File("walk.a3d") + ".");
}

// ---- loading ---------------------------------------------------------------------------------

TEST_F(MainDialog, LoadCopiesTheFileByteForByteAndLoadsItsWave) {
    // Mixed line endings and a trailing note line would not survive a rewrite through parsed
    // values, so equal bytes prove a plain copy.
    const std::string a3d = "[PathName]\nPN=/snd/other.wav\n[A3dRecPos]\r\nREC00=-05 012 060 \r\n; note\r\n";
    testenv::WriteFile(File("walk.a3d"), a3d);
    testenv::WriteFile(work, "stale");
    dlg.m_szWavePath = "/snd/chosen.wav";
    dlg.m_pSource = new CAudioSource();
    // Not a real buffer, just a non-null address, so that the test can see the load release the
    // source and clear the pointer.
    dlg.m_pSource->m_pBuffer3D = reinterpret_cast<IDirectSound3DBuffer*>(&dlg);
    prompts.fileAnswers = {File("walk.a3d")};
    dlg.OnClickLoadA3d();

    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_TRUE(prompts.fileDialogs[0].open);
    EXPECT_EQ(prompts.fileDialogs[0].flags, OFN_HIDEREADONLY);
    EXPECT_EQ(testenv::ReadFile(work), a3d);
    EXPECT_EQ(dlg.m_strA3dPath, File("walk.a3d"));
    EXPECT_EQ(rectest::Log().markers, 1);
    EXPECT_EQ(rectest::Log().releasedSources, 1);
    EXPECT_NE(dlg.m_pSource, nullptr);
    EXPECT_EQ(dlg.m_pSource->m_pBuffer3D, nullptr);
    // The wave comes from the PN entry of the loaded file, not from m_szWavePath, which keeps the
    // user's own choice.
    EXPECT_EQ(rectest::Log().loads, std::vector<std::string>{"/snd/other.wav"});
    EXPECT_EQ(rectest::Log().positions, (std::vector<std::array<float, 3>>{{0, 0, 0}}));
    EXPECT_EQ(dlg.m_szWavePath, "/snd/chosen.wav"); // a later recording names the chosen wave
    // A second load keeps the marker.
    prompts.fileAnswers = {File("walk.a3d")};
    dlg.OnClickLoadA3d();
    EXPECT_EQ(rectest::Log().markers, 1);
    // The test allocated this source, so it frees it, and clears the pointer so that the dialog is
    // not torn down with a dangling one.
    delete dlg.m_pSource;
    dlg.m_pSource = nullptr;
}

TEST_F(MainDialog, LoadWithoutPathNameTriesAnEmptyWavePath) {
    testenv::WriteFile(File("bare.a3d"), "[A3dRecPos]\r\nREC00=001 001 001 \r\n");
    prompts.fileAnswers = {File("bare.a3d")};
    dlg.OnClickLoadA3d();
    // One entry holding an empty string means that a load was attempted; an empty list would mean
    // that it was skipped. The path is copied to the work file either way.
    EXPECT_EQ(rectest::Log().loads, std::vector<std::string>{""});
    EXPECT_EQ(testenv::ReadFile(work), "[A3dRecPos]\r\nREC00=001 001 001 \r\n");
}

TEST_F(MainDialog, LoadDuringPlaybackAsksFirst) {
    testenv::WriteFile(File("walk.a3d"), kPath);
    testenv::WriteFile(work, kPath);
    dlg.CreateMarker();
    dlg.OnClickPlay();
    // Answering No must leave before the file dialog and keep the playback going.
    prompts.messageAnswers = {IDNO};
    dlg.OnClickLoadA3d();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Warning!! Are you Sure you want to reload a a3d file?");
    EXPECT_TRUE(prompts.fileDialogs.empty());
    EXPECT_TRUE(dlg.m_bPlaying);

    // Yes stops the playback before the file dialog opens, so cancelling that dialog does not
    // resume it. The count of one file dialog covers both loads.
    prompts.messageAnswers = {IDYES};
    prompts.fileAnswers = {""};
    dlg.OnClickLoadA3d();
    EXPECT_FALSE(dlg.m_bPlaying);
    EXPECT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(testenv::ReadFile(work), kPath); // a cancelled load changes nothing
}

} // namespace
