// A path the user has not saved is never replaced or dropped without asking: OPEN A3D, a new
// RECORD take, a sound refused at its question and the path list's EXIT, on the real dialogs with
// the sound on the loopback device and the prompts scripted.

#include "app/QuorvelDlg.h"
#include "recording/WorkFile.h"
#include "sound/testing.h"
#include "maindialog.h"
#include "testenv.h"
#include "wavfixture.h"

#include "ui/prompt.h"
#include "ui/testing.h"
#include "ui/wnd.h"
#include "win/files.h"
#include "win/profile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using maindialog::WhenModalOpens;

const std::string kReplace = "The recorded path has not been saved. Replace it?";
const std::string kWriteBack = "Write the changes back?";

QWidget* Item(QWidget* dialog, int id) {
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->property(ui::kCtrlIdProperty).toInt() == id)
            return w;
    return nullptr;
}

// The sound a work file names.
std::string SoundNamed(const std::string& work) {
    std::string v(4096, '\0');
    v.resize(GetPrivateProfileStringA(A3D_SECTION_PATHNAME, A3D_KEY_PATHNAME, "", v.data(),
                                      static_cast<DWORD>(v.size()), work.c_str()));
    return v;
}

class UnsavedPath : public maindialog::Fixture {
protected:
    void SetUp() override {
        std::filesystem::remove(win::GetWindowsDirectory() + "/a3dsave.tmp");
        ASSERT_NO_FATAL_FAILURE(Fixture::SetUp());
        m_wave = testenv::Root() + "/tone.wav";
        m_other = testenv::Root() + "/other.wav";
        testenv::WriteFile(m_wave, wavfixture::ToneFile(1600, 1, 8000));
        testenv::WriteFile(m_other, wavfixture::ToneFile(800, 1, 8000));
        m_a3d = testenv::Root() + "/walk.a3d";
        testenv::WriteFile(m_a3d, "[PathName]\r\nPN=" + m_wave + "\r\n[A3dRecPos]\r\nREC00=009 009 009 \r\n");
        ASSERT_TRUE(OpenDialog());
        m_prompts.fileAnswers = {m_wave};
        m_dlg->OnClickWave();
        ASSERT_NE(m_dlg->m_pMarkerFrame, nullptr);
    }
    void TearDown() override {
        Fixture::TearDown();
        std::filesystem::remove(win::GetWindowsDirectory() + "/a3dsave.tmp");
    }
    // A take of two samples at x = 1, 2.
    void RecordATake() {
        m_dlg->OnRecordEvent(0, 1);
        for (int x : {1, 2}) {
            m_dlg->m_nPosX = x;
            m_dlg->OnTimer(TIMER_RECORD);
        }
        m_dlg->OnRecordEvent(0, 0);
    }
    std::string Work() const { return testenv::ReadFile(m_dlg->WorkFilePath()); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& m : m_prompts.messages)
            t.push_back(m.text);
        return t;
    }

    sound::testing::Loopback m_loopback;
    std::string m_wave, m_other, m_a3d;
};

// OPEN A3D and a new RECORD take ask before an unsaved take goes: No leaves everything as it was,
// Yes replaces it; a saved take is replaced without a question.
TEST_F(UnsavedPath, OpenA3dAndANewTakeAskBeforeReplacingAnUnsavedPath) {
    struct Case {
        const char* what;
        std::function<void(CQuorvelDlg&, ui::ScriptedPrompts&)> act;
        std::function<bool(CQuorvelDlg&)> replaced;
    } cases[] = {
        {"OPEN A3D",
         [this](CQuorvelDlg& d, ui::ScriptedPrompts& p) {
             p.fileAnswers = {m_a3d};
             d.OnClickLoadA3d();
         },
         [this](CQuorvelDlg& d) { return d.m_strA3dPath == m_a3d; }},
        {"RECORD", [](CQuorvelDlg& d, ui::ScriptedPrompts&) { d.OnRecordEvent(0, 1); },
         [](CQuorvelDlg& d) { return d.m_bRecording == 1; }},
    };
    for (const Case& c : cases) {
        m_dlg->m_strSavedPath.clear();
        m_dlg->m_strA3dPath.Empty();
        RecordATake();
        const std::string take = Work();
        ASSERT_EQ(ReadSample(m_dlg->WorkFilePath(), 1), FormatSample(2, 0, 0));

        m_prompts.messages.clear();
        m_prompts.messageAnswers = {IDNO};
        c.act(*m_dlg, m_prompts);
        EXPECT_EQ(Texts(), std::vector<std::string>{kReplace}) << c.what;
        EXPECT_EQ(Work(), take) << c.what;
        EXPECT_FALSE(c.replaced(*m_dlg)) << c.what;
        EXPECT_EQ(m_dlg->m_bRecording, 0) << c.what;

        m_prompts.messages.clear();
        m_prompts.messageAnswers = {IDYES};
        c.act(*m_dlg, m_prompts);
        EXPECT_EQ(Texts(), std::vector<std::string>{kReplace}) << c.what;
        EXPECT_TRUE(c.replaced(*m_dlg)) << c.what;
        m_dlg->OnRecordEvent(0, 0);
    }
    // Saved, the take goes without a question.
    RecordATake();
    const std::string saved = testenv::Root() + "/saved.a3d";
    m_prompts.fileAnswers = {saved};
    m_dlg->OnClickSaveA3d();
    ASSERT_EQ(testenv::ReadFile(saved), Work());
    m_prompts.messages.clear();
    m_dlg->OnRecordEvent(0, 1);
    EXPECT_TRUE(m_prompts.messages.empty()) << Texts()[0];
    EXPECT_EQ(m_dlg->m_bRecording, 1);
    m_dlg->OnRecordEvent(0, 0);
}

// No to "change sound?" keeps the sound and the name the next recording stores.
TEST_F(UnsavedPath, NoToChangingTheSoundChangesNothing) {
    m_prompts.fileAnswers = {m_other};
    m_prompts.messageAnswers = {IDNO};
    m_dlg->OnClickWave();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Warning!! are you sure you want to change sound?"});
    EXPECT_EQ(m_dlg->m_szWavePath, m_wave);
    EXPECT_EQ(m_dlg->m_strSoundPath, m_wave);
    RecordATake();
    EXPECT_EQ(SoundNamed(m_dlg->WorkFilePath()), m_wave);
}

// A sound whose name holds a line break is refused at OPEN, with the reason, before anything
// changes: the work file could not name it.
TEST_F(UnsavedPath, ASoundNameWithALineBreakIsRefusedAtOpen) {
    for (const char* name : {"/two\nlines.wav", "/carriage\rreturn.wav"}) {
        const std::string wave = testenv::Root() + name;
        testenv::WriteFile(wave, wavfixture::ToneFile(800, 1, 8000));
        m_prompts.messages.clear();
        m_prompts.fileAnswers = {wave};
        m_dlg->OnClickWave();
        ASSERT_EQ(m_prompts.messages.size(), 1u);
        EXPECT_NE(m_prompts.messages[0].text.find("line break"), std::string::npos)
            << m_prompts.messages[0].text;
        EXPECT_EQ(m_dlg->m_szWavePath, m_wave);
        EXPECT_EQ(m_dlg->m_strSoundPath, m_wave);
    }
    // The take still names the sound that plays, and is written whole.
    RecordATake();
    EXPECT_EQ(SoundNamed(m_dlg->WorkFilePath()), m_wave);
    EXPECT_EQ(ReadSample(m_dlg->WorkFilePath(), 1), FormatSample(2, 0, 0));
}

// The path list's EXIT asks about edits not written back: Cancel stays in the list, No leaves
// the file as it was, Yes writes them; a list as the file holds it closes without a question.
TEST_F(UnsavedPath, ThePathListsExitAsksAboutEditsNotWrittenBack) {
    struct Case {
        std::vector<int> answers; // to each question, in turn (EXIT is pressed until it closes)
        bool written;
    } cases[] = {{{IDNO}, false}, {{IDYES}, true}, {{IDCANCEL, IDNO}, false}};
    for (const Case& c : cases) {
        RecordATake();
        const std::string take = Work();
        m_prompts.messages.clear();
        m_prompts.messageAnswers = c.answers;
        int exits = 0;
        WhenModalOpens([&](QWidget* list) {
            auto* entries = qobject_cast<QListWidget*>(Item(list, 1023));
            ASSERT_NE(entries, nullptr);
            entries->setCurrentRow(0);
            qobject_cast<QAbstractButton*>(Item(list, 1007))->click(); // delete the first
            while (list->isVisible() && exits < 5) {
                ++exits;
                qobject_cast<QAbstractButton*>(Item(list, IDOK))->click();
                QApplication::processEvents();
            }
        });
        m_dlg->OnClickEventList();
        EXPECT_EQ(exits, static_cast<int>(c.answers.size()));
        EXPECT_EQ(Texts(), std::vector<std::string>(c.answers.size(), kWriteBack));
        if (c.written) {
            EXPECT_EQ(ReadSample(m_dlg->WorkFilePath(), 0), FormatSample(2, 0, 0));
            EXPECT_EQ(ReadSample(m_dlg->WorkFilePath(), 1), "");
        } else {
            EXPECT_EQ(Work(), take);
        }
    }
    // Unedited: no question.
    m_prompts.messages.clear();
    WhenModalOpens([](QWidget* list) { qobject_cast<QAbstractButton*>(Item(list, IDOK))->click(); });
    m_dlg->OnClickEventList();
    EXPECT_TRUE(m_prompts.messages.empty());
}

} // namespace
