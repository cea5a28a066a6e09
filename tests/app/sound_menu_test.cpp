// The window menu's sound commands in the running dialog: the Output choice heard on the playing
// sound and remembered, a refused HRTF, and Export sound… with its progress box, cancel and errors.

#include "app/LayoutChoice.h"
#include "app/OutputChoice.h"
#include "app/QuorvelDlg.h"
#include "audio/AudioSource.h"
#include "render/Bounce.h"
#include "sound/headdata.h"
#include "sound/output.h"
#include "sound/testing.h"
#include "maindialog.h"
#include "testenv.h"
#include "wavfixture.h"

#include "ole/registry.h"
#include "ui/prompt.h"
#include "ui/testing.h"
#include "win/files.h"

#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

class SoundMenu : public maindialog::Fixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Fixture::SetUp());
        wave = wavfixture::Write("menu-tone.wav", wavfixture::ToneFile(48000, 1));
        outDir = testenv::Root() + "/export/" + testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir().mkpath(QString::fromStdString(outDir));
    }
    void TearDown() override {
        Fixture::TearDown();
        SaveOutputChoice(sound::OutputMode::Configured);
        SaveHeadDataChoice({});
        sound::SetHeadData({});
        sound::SetOutputMode(sound::OutputMode::Configured);
        SaveLayoutChoice(render::Layout::Stereo);
    }
    void Start(int rate = 48000) {
        if (!loop)
            loop.emplace(rate);
        ASSERT_TRUE(OpenDialog());
        m_prompts.fileAnswers = {wave};
        m_dlg->OnClickWave();
        ASSERT_TRUE(m_dlg->m_pSource && m_dlg->m_pSource->m_pBuffer3D);
        m_prompts.fileDialogs.clear();
    }
    UINT Checked() const {
        for (UINT id : {IDM_OUTPUT_CONFIGURED, IDM_OUTPUT_HEADPHONES, IDM_OUTPUT_SPEAKERS})
            if (m_dlg->m_menuOutput.GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED)
                return id;
        return 0;
    }
    // Left and right levels (dB) of the playing sound at (21, 0, 0), where speakers leave the
    // left ear silent.
    std::pair<double, double> EarsAtTheRight() {
        m_dlg->MoveSound(21, 0, 0);
        loop->Render(4800);
        const std::vector<float> s = loop->Render(4800);
        double l = 0, r = 0;
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            l += double(s[i]) * s[i];
            r += double(s[i + 1]) * s[i + 1];
        }
        return {10 * std::log10(l / 4800 + 1e-30), 10 * std::log10(r / 4800 + 1e-30)};
    }
    // A recorded path in the work file, as the record toggle leaves it.
    void RecordPath(int samples, const std::string& sound) {
        std::string text = "[PathName]\r\nPN=" + sound + "\r\n[A3dRecPos]\r\n";
        for (int i = 0; i < samples; ++i)
            text += SampleKey(i) + "=" + FormatSample(-30 + i % 60, 0, 10) + "\r\n";
        testenv::WriteFile(m_dlg->WorkFilePath(), text);
    }
    QStringList Files() const { return QDir(QString::fromStdString(outDir)).entryList(QDir::Files); }

    std::optional<sound::testing::Loopback> loop;
    std::string wave, outDir;
};

TEST_F(SoundMenu, OutputChoiceIsHeardAtOnceShownAndRemembered) {
    Start();
    const auto& items = m_dlg->GetSystemMenu(false)->Items();
    std::vector<std::string> texts;
    for (const auto& item : items)
        texts.push_back(item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Close", "", "Output", "Glide between samples",
                                               "Export layout", "Export sound…", "Show path", "Playback",
                                               "Renderer link…", "", "&About Quorvel…"}));
    EXPECT_EQ(CMenu::Popup(items[2]), &m_dlg->m_menuOutput);
    ASSERT_EQ(m_dlg->m_menuOutput.GetMenuItemCount(), 6);
    EXPECT_EQ(m_dlg->m_menuOutput.GetMenuString(0), "As the sound system is configured");
    EXPECT_EQ(m_dlg->m_menuOutput.GetMenuString(1), "Headphones (HRTF)");
    EXPECT_EQ(m_dlg->m_menuOutput.GetMenuString(2), "Speakers");
    EXPECT_EQ(m_dlg->m_menuOutput.GetMenuString(4), "Headphones data set…");
    EXPECT_EQ(m_dlg->m_menuOutput.GetMenuString(5), "Built-in");
    EXPECT_EQ(Checked(), IDM_OUTPUT_CONFIGURED);

    m_dlg->OnSysCommand(IDM_OUTPUT_SPEAKERS, 0);
    EXPECT_EQ(Checked(), IDM_OUTPUT_SPEAKERS);
    EXPECT_LT(EarsAtTheRight().first, -60.0);

    // The same playing sound, without a reload: the far ear now hears it.
    IDirectSound3DBuffer* playing = m_dlg->m_pSource->m_pBuffer3D;
    m_dlg->OnSysCommand(IDM_OUTPUT_HEADPHONES, 0);
    EXPECT_EQ(Checked(), IDM_OUTPUT_HEADPHONES);
    EXPECT_EQ(m_dlg->m_pSource->m_pBuffer3D, playing);
    const auto [left, right] = EarsAtTheRight();
    EXPECT_GT(left, -60.0);
    EXPECT_LT(right - left, 30.0);
    EXPECT_TRUE(m_prompts.messages.empty());

    // The next start begins with headphones.
    EXPECT_EQ(LoadOutputChoice(), sound::OutputMode::Headphones);
    m_dlg->DestroyWindow();
    sound::SetOutputMode(sound::OutputMode::Configured);
    m_dlg = std::make_unique<CQuorvelDlg>();
    ASSERT_TRUE(m_dlg->Create());
    EXPECT_EQ(Checked(), IDM_OUTPUT_HEADPHONES);
    EXPECT_EQ(sound::GetOutputMode(), sound::OutputMode::Headphones);
}

TEST_F(SoundMenu, RefusedHeadphonesAreSaidOnceAndStayOnSpeakers) {
    Start(22050); // no HRTF data set for this rate
    m_dlg->OnSysCommand(IDM_OUTPUT_HEADPHONES, 0);
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    EXPECT_NE(m_prompts.messages[0].text.find("ALC_HRTF_UNSUPPORTED_FORMAT_SOFT"), std::string::npos)
        << m_prompts.messages[0].text;
    EXPECT_EQ(Checked(), IDM_OUTPUT_SPEAKERS);
    EXPECT_LT(EarsAtTheRight().first, -60.0);
    EXPECT_EQ(m_prompts.messages.size(), 1u);
}

// A data set of the listener's own: chosen in a file dialog, named in the menu, mixed at once and
// remembered; a file that cannot be used is said with its reason and changes nothing.
TEST_F(SoundMenu, HeadDataSetIsChosenNamedAndRemembered) {
    const std::string kemar = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";
    const std::string bad = outDir + "/notes.sofa";
    testenv::WriteFile(bad, "not a data set");
    Start();
    auto builtInChecked = [&] {
        return (m_dlg->m_menuOutput.GetMenuState(IDM_OUTPUT_BUILT_IN, MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    EXPECT_TRUE(builtInChecked());

    m_prompts.fileAnswers = {kemar};
    m_dlg->OnSysCommand(IDM_OUTPUT_HEAD_DATA, 0);
    ASSERT_EQ(m_prompts.fileDialogs.size(), 1u);
    EXPECT_TRUE(m_prompts.fileDialogs[0].open);
    EXPECT_NE(m_prompts.fileDialogs[0].filter.find("*.sofa"), std::string::npos);
    EXPECT_TRUE(m_prompts.messages.empty());
    EXPECT_EQ(m_dlg->m_menuOutput.GetMenuString(1), "Headphones (HRTF): MIT_KEMAR_normal_pinna");
    // Choosing a data set asks for headphones, and the playing sound is heard with it.
    EXPECT_EQ(Checked(), IDM_OUTPUT_HEADPHONES);
    EXPECT_FALSE(builtInChecked());
    EXPECT_EQ(sound::CurrentOutput().hrtfSpecifier.rfind("MIT_KEMAR_normal_pinna-", 0), 0u);
    EXPECT_GT(EarsAtTheRight().first, -60.0);
    EXPECT_EQ(LoadHeadDataChoice().toStdString(), kemar);

    m_prompts.fileAnswers = {bad};
    m_dlg->OnSysCommand(IDM_OUTPUT_HEAD_DATA, 0);
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    EXPECT_NE(m_prompts.messages[0].text.find("not a SOFA file"), std::string::npos)
        << m_prompts.messages[0].text;
    EXPECT_NE(m_prompts.messages[0].text.find("notes.sofa"), std::string::npos) << m_prompts.messages[0].text;
    EXPECT_EQ(sound::GetHeadData(), kemar);
    EXPECT_EQ(m_dlg->m_menuOutput.GetMenuString(1), "Headphones (HRTF): MIT_KEMAR_normal_pinna");
    EXPECT_EQ(LoadHeadDataChoice().toStdString(), kemar);
    m_prompts.fileAnswers = {""}; // cancelled
    m_dlg->OnSysCommand(IDM_OUTPUT_HEAD_DATA, 0);
    EXPECT_EQ(sound::GetHeadData(), kemar);

    // The next start mixes with it from the first sound on.
    m_dlg->DestroyWindow();
    sound::SetHeadData({});
    m_dlg = std::make_unique<CQuorvelDlg>();
    ASSERT_TRUE(m_dlg->Create());
    EXPECT_EQ(sound::GetHeadData(), kemar);
    EXPECT_EQ(m_dlg->m_menuOutput.GetMenuString(1), "Headphones (HRTF): MIT_KEMAR_normal_pinna");
    EXPECT_EQ(Checked(), IDM_OUTPUT_HEADPHONES);

    m_dlg->OnSysCommand(IDM_OUTPUT_BUILT_IN, 0);
    EXPECT_EQ(sound::GetHeadData(), "");
    EXPECT_EQ(m_dlg->m_menuOutput.GetMenuString(1), "Headphones (HRTF)");
    EXPECT_TRUE(builtInChecked());
    EXPECT_EQ(Checked(), IDM_OUTPUT_HEADPHONES);
    EXPECT_EQ(LoadHeadDataChoice(), QString());
    EXPECT_EQ(m_prompts.messages.size(), 1u);

    // A remembered file that cannot be read at start is said, and stays remembered for when it can.
    SaveHeadDataChoice(QString::fromStdString(bad));
    m_dlg->DestroyWindow();
    m_dlg = std::make_unique<CQuorvelDlg>();
    ASSERT_TRUE(m_dlg->Create());
    ASSERT_EQ(m_prompts.messages.size(), 2u);
    EXPECT_NE(m_prompts.messages[1].text.find("notes.sofa"), std::string::npos) << m_prompts.messages[1].text;
    EXPECT_EQ(sound::GetHeadData(), "");
    EXPECT_TRUE(builtInChecked());
    EXPECT_EQ(LoadHeadDataChoice().toStdString(), bad);
}

TEST_F(SoundMenu, ExportWithoutAPathSaysThereIsNothingToExport) {
    Start();
    win::DeleteFile(m_dlg->WorkFilePath());
    m_dlg->OnSysCommand(IDM_EXPORT_SOUND, 0);
    RecordPath(0, wave);
    m_dlg->OnSysCommand(IDM_EXPORT_SOUND, 0);
    ASSERT_EQ(m_prompts.messages.size(), 2u);
    for (const auto& m : m_prompts.messages)
        EXPECT_NE(m.text.find("nothing to export"), std::string::npos) << m.text;
    EXPECT_TRUE(m_prompts.fileDialogs.empty());
    EXPECT_TRUE(m_prompts.progress.empty());
}

// The export is the bounce of the work file's path with the sound playing now (not the one the
// path names), the checked distance and the output in force, made while the window goes on.
TEST_F(SoundMenu, ExportRendersOnAWorkerWhileTheWindowGoesOn) {
    Start();
    m_dlg->OnSysCommand(IDM_OUTPUT_HEADPHONES, 0);
    m_dlg->OnCommand(ID_SIZE_MIDDLE, 0);
    RecordPath(200, outDir + "/not-this.wav");
    const std::string out = outDir + "/bounce.wav";
    m_prompts.fileAnswers = {out};
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    std::vector<int> seen;
    m_prompts.whileOpen = [&] {
        seen.push_back(m_prompts.progress.empty() ? -1 : m_prompts.progress.back().poll());
    };
    m_dlg->OnSysCommand(IDM_EXPORT_SOUND, 0);
    timer.stop();
    m_prompts.whileOpen = nullptr;
    EXPECT_TRUE(m_prompts.messages.empty());
    ASSERT_EQ(m_prompts.fileDialogs.size(), 1u);
    EXPECT_FALSE(m_prompts.fileDialogs[0].open);
    EXPECT_TRUE(m_prompts.fileDialogs[0].flags & OFN_OVERWRITEPROMPT);
    EXPECT_NE(m_prompts.fileDialogs[0].filter.find("*.wav"), std::string::npos);
    ASSERT_EQ(m_prompts.progress.size(), 1u);
    // Timers ran and the box saw the work advance: it was not done on this thread.
    EXPECT_GT(ticks, 2);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 100; }));

    render::BounceRequest same;
    same.pathFile = m_dlg->WorkFilePath();
    same.sound = wave;
    same.output = outDir + "/direct.wav";
    same.settings.output = sound::OutputMode::Headphones;
    same.settings.maxDistance = 40;
    ASSERT_TRUE(render::Bounce(same).ok);
    const std::string bytes = testenv::ReadFile(out);
    EXPECT_EQ(bytes.size(), 44u + 200u * 2400 * 4);
    EXPECT_TRUE(bytes == testenv::ReadFile(same.output));
}

TEST_F(SoundMenu, CancelledOrFailedExportLeavesNoFile) {
    Start();
    // A path long enough that the worker cannot finish it while a loaded machine keeps the box
    // from looking: Cancel then always comes while it renders.
    RecordPath(8000, wave);
    m_prompts.fileAnswers = {outDir + "/cancelled.wav"};
    m_prompts.progressCancelAt = {1};
    m_dlg->OnSysCommand(IDM_EXPORT_SOUND, 0);
    EXPECT_EQ(m_prompts.progress.size(), 1u);
    EXPECT_TRUE(m_prompts.messages.empty());
    EXPECT_EQ(Files(), QStringList{});

    m_prompts.fileAnswers = {outDir + "/no/such/folder.wav"};
    m_dlg->OnSysCommand(IDM_EXPORT_SOUND, 0);
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    EXPECT_NE(m_prompts.messages[0].text.find("folder.wav"), std::string::npos) << m_prompts.messages[0].text;
    EXPECT_EQ(m_prompts.messages[0].type & 0xF0, MB_ICONERROR);
    EXPECT_EQ(Files(), QStringList{});
}

// The layout is a checked item of its own submenu, kept for the next start, and the export writes it.
TEST_F(SoundMenu, ExportLayoutIsCheckedRememberedAndWritten) {
    Start();
    auto checked = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < m_dlg->m_menuLayout.GetMenuItemCount(); ++i)
            if (m_dlg->m_menuLayout.GetMenuState(IDM_LAYOUT_FIRST + UINT(i) * IDM_LAYOUT_STEP, MF_BYCOMMAND) &
                MF_CHECKED)
                texts.push_back(m_dlg->m_menuLayout.GetMenuString(i));
        return texts;
    };
    ASSERT_EQ(m_dlg->m_menuLayout.GetMenuItemCount(), 7);
    EXPECT_EQ(m_dlg->m_menuLayout.GetMenuString(6), "AmbiX, third order (16 channels)");
    EXPECT_EQ(checked(), std::vector<std::string>{"Stereo"});

    m_dlg->OnSysCommand(IDM_LAYOUT_FIRST + 3 * IDM_LAYOUT_STEP, 0);
    EXPECT_EQ(checked(), std::vector<std::string>{"7.1 surround"});
    RecordPath(20, wave);
    const std::string out = outDir + "/surround.wav";
    m_prompts.fileAnswers = {out};
    m_dlg->OnSysCommand(IDM_EXPORT_SOUND, 0);
    EXPECT_TRUE(m_prompts.messages.empty());
    // WAVE_FORMAT_EXTENSIBLE, eight channels, the 7.1 speaker mask.
    const std::string bytes = testenv::ReadFile(out);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(20, 4), std::string("\xFE\xFF\x08\x00", 4));
    EXPECT_EQ(bytes.substr(40, 4), std::string("\x3F\x06\x00\x00", 4));

    m_dlg->DestroyWindow();
    m_dlg.reset();
    Start();
    EXPECT_EQ(checked(), std::vector<std::string>{"7.1 surround"});
}

// Export sound… renders the path once at the speed the Playback menu has chosen.
TEST_F(SoundMenu, ExportPlaysThePathAtTheChosenSpeed) {
    Start();
    RecordPath(20, wave);
    for (const auto& [command, samples] :
         {std::pair{IDM_SPEED_HALF, 40u}, std::pair{IDM_SPEED_DOUBLE, 10u}}) {
        m_dlg->OnSysCommand(command, 0);
        const std::string out = outDir + "/speed-" + std::to_string(samples) + ".wav";
        m_prompts.fileAnswers = {out};
        m_dlg->OnSysCommand(IDM_EXPORT_SOUND, 0);
        EXPECT_TRUE(m_prompts.messages.empty());
        EXPECT_EQ(testenv::ReadFile(out).size(), 44u + samples * 2400 * 4) << samples;
    }
    m_dlg->OnSysCommand(IDM_SPEED_NORMAL, 0);
}

} // namespace
