// The main dialog as a user meets it: the real control libraries registered in this process's
// registry, real pointer and key input on the controls, the sound on the loopback device and the
// prompts scripted, so every event row, the start-up steps and the system menu are seen working.

#include "app/QuorvelDlg.h"
#include "ole/registry.h"
#include "sound/testing.h"
#include "testenv.h"
#include "wavfixture.h"

#include "readonly.h"
#include "ui/prompt.h"
#include "ui/testing.h"
#include "ui/wnd.h"
#include "win/files.h"

#include <QApplication>
#include <QLabel>
#include <QLibrary>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

HRESULT CallEntryPoint(const std::string& library, const char* name) {
    QLibrary lib(QString::fromStdString(library));
    auto fn = reinterpret_cast<HRESULT (*)()>(lib.resolve(name));
    return fn ? fn() : E_FAIL;
}

std::string Library(const char* name) {
    return testenv::BuildDir() + "/lib/lib" + name + ".so";
}

// Runs `action` once the next modal window is up, so a nested modal run can be answered.
void WhenModalOpens(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

class MainDialog : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(CallEntryPoint(Library("panelctl"), "DllRegisterServer"), S_OK);
        ASSERT_EQ(CallEntryPoint(Library("zarnbutton"), "DllRegisterServer"), S_OK);
    }

    void SetUp() override {
        ui::SetPromptService(&m_prompts);
        m_wave = testenv::Root() + "/tone.wav";
        testenv::WriteFile(m_wave, wavfixture::ToneFile(1600, 1, 8000));
    }
    void TearDown() override {
        if (m_dlg)
            m_dlg->DestroyWindow();
        m_dlg.reset();
        ui::SetPromptService(nullptr);
    }

    void Create() {
        m_dlg = std::make_unique<CQuorvelDlg>();
        ASSERT_TRUE(m_dlg->Create());
        m_dlg->UpdateWindow();
    }

    QWidget* Control(int id) const {
        CWnd* w = m_dlg->GetDlgItem(id);
        return w ? ui::WidgetFromHwnd(w->GetSafeHwnd()) : nullptr;
    }
    void Click(int id, QPoint at = QPoint(-1, -1)) {
        QWidget* w = Control(id);
        ASSERT_NE(w, nullptr) << id;
        QTest::mouseClick(w, Qt::LeftButton, {}, at.x() < 0 ? w->rect().center() : at);
    }
    // The centre of a pad's cell (a, b): seven cells along each axis.
    QPoint PadCell(int id, int a, int b) {
        QWidget* w = Control(id);
        return QPoint((2 * a + 1) * w->width() / 14, (2 * b + 1) * w->height() / 14);
    }
    void ChooseSound() {
        m_prompts.fileAnswers = {m_wave};
        Click(CQuorvelDlg::IDC_WAVE);
        ASSERT_NE(m_dlg->m_pMarkerFrame, nullptr);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& m : m_prompts.messages)
            t.push_back(m.text);
        return t;
    }
    void ExpectPosition(int x, int y, int z) {
        EXPECT_EQ(m_dlg->m_nPosX, x);
        EXPECT_EQ(m_dlg->m_nPosY, y);
        EXPECT_EQ(m_dlg->m_nPosZ, z);
    }

    sound::testing::Loopback m_loopback;
    ui::ScriptedPrompts m_prompts;
    std::unique_ptr<CQuorvelDlg> m_dlg;
    std::string m_wave;
};

TEST_F(MainDialog, StartDeletesTheLastRunsWorkFileAndBuildsTheSizeMenu) {
    const std::string work = win::GetWindowsDirectory() + "/a3dsave.tmp";
    testenv::WriteFile(work, "[A3dRecPos]\r\nREC00=001 002 003 \r\n");
    Create();
    EXPECT_FALSE(win::FileExists(work));
    EXPECT_EQ(m_dlg->WorkFilePath(), work);
    EXPECT_TRUE(m_prompts.messages.empty());

    const auto& items = m_dlg->m_menuSize.Items();
    ASSERT_EQ(items.size(), 3u);
    const char* texts[] = {"LARGE", "MIDDLE", "SMALL"};
    for (UINT i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].text, texts[i]);
        EXPECT_EQ(items[i].id, ID_SIZE_LARGE + i);
        EXPECT_EQ(m_dlg->m_menuSize.GetMenuState(ID_SIZE_LARGE + i, MF_BYCOMMAND) & MF_CHECKED,
                  i == 2 ? MF_CHECKED : 0u);
    }
}

TEST_F(MainDialog, StartWithoutAWorkFileGoesOnSilently) {
    Create();
    EXPECT_TRUE(m_prompts.messages.empty());
    EXPECT_EQ(m_dlg->m_pMarkerFrame, nullptr);
    ExpectPosition(0, 0, 0);
}

TEST_F(MainDialog, SystemMenuEndsWithTheAboutEntryWhichOpensTheAboutBox) {
    Create();
    const auto& items = m_dlg->GetSystemMenu(false)->Items();
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[items.size() - 2].flags & MF_SEPARATOR, MF_SEPARATOR);
    EXPECT_EQ(items.back().text, "&About Quorvel...");
    EXPECT_EQ(items.back().id, IDM_ABOUTBOX);

    std::string caption, text;
    WhenModalOpens([&](QWidget* about) {
        caption = about->windowTitle().toStdString();
        for (QLabel* l : about->findChildren<QLabel*>())
            text += l->text().toStdString();
        QTest::keyClick(about, Qt::Key_Escape);
    });
    m_dlg->OnSysCommand(IDM_ABOUTBOX, 0);
    EXPECT_EQ(caption, "About Quorvel");
    EXPECT_NE(text.find("Quorvel Version 1.0"), std::string::npos);
    EXPECT_TRUE(m_dlg->Widget()->isVisible());
}

TEST_F(MainDialog, HelpShowsItsTextAndChangesNothingElse) {
    Create();
    ChooseSound();
    m_prompts.messages.clear();
    Click(CQuorvelDlg::IDC_HELP);
    ASSERT_EQ(Texts(), std::vector<std::string>{"Help Dialog"});
    EXPECT_EQ(m_prompts.messages[0].type & 0xF, MB_OK);
    ExpectPosition(0, 0, 0);
    EXPECT_FALSE(m_dlg->m_bRecording);
    EXPECT_FALSE(m_dlg->m_bPlaying);
}

TEST_F(MainDialog, EachButtonReachesItsOwnHandler) {
    Create();
    // Before any sound: play does nothing; open asks for a WAV, the .a3d loader for an .a3d.
    Click(CQuorvelDlg::IDC_PLAY);
    EXPECT_FALSE(m_dlg->m_bPlaying);
    Click(CQuorvelDlg::IDC_WAVE);
    ASSERT_EQ(m_prompts.fileDialogs.size(), 1u);
    EXPECT_TRUE(m_prompts.fileDialogs[0].open);
    EXPECT_EQ(m_prompts.fileDialogs[0].filter, "Wave files (*.wav) |*.wav|");
    Click(CQuorvelDlg::IDC_LOAD_A3D);
    ASSERT_EQ(m_prompts.fileDialogs.size(), 2u);
    EXPECT_EQ(m_prompts.fileDialogs[1].filter, "A3D files (*.a3d) |*.a3d|");
    // Distance opens the size menu.
    Click(CQuorvelDlg::IDC_SIZE);
    ASSERT_EQ(m_prompts.menus.size(), 1u);
    EXPECT_EQ(m_prompts.menus[0].menu, &m_dlg->m_menuSize);
    EXPECT_EQ(m_prompts.menus[0].flags & TPM_CENTERALIGN, TPM_CENTERALIGN);
    // Save does nothing without a work file; with one it asks where to save.
    Click(CQuorvelDlg::IDC_SAVE_A3D);
    EXPECT_EQ(m_prompts.fileDialogs.size(), 2u);
    testenv::WriteFile(m_dlg->WorkFilePath(), "[PathName]\r\nPN=x\r\n");
    Click(CQuorvelDlg::IDC_SAVE_A3D);
    ASSERT_EQ(m_prompts.fileDialogs.size(), 3u);
    EXPECT_FALSE(m_prompts.fileDialogs[2].open);
    // With a sound, play starts the playback timer.
    ChooseSound();
    Click(CQuorvelDlg::IDC_PLAY);
    EXPECT_TRUE(m_dlg->m_bPlaying);
    // The event list opens the path list editor.
    std::string editor;
    WhenModalOpens([&](QWidget* w) {
        editor = w->windowTitle().toStdString();
        w->close();
    });
    Click(CQuorvelDlg::IDC_EVENT_LIST);
    EXPECT_EQ(editor, "EventList");
    EXPECT_TRUE(Texts().empty());
}

TEST_F(MainDialog, PadsAndSwitchesMoveTheSourceOnlyOnceThereIsASound) {
    Create();
    Click(CQuorvelDlg::IDC_PAD_FRONT, PadCell(CQuorvelDlg::IDC_PAD_FRONT, 5, 1));
    QTest::keyClick(Control(CQuorvelDlg::IDC_SWITCH_X), Qt::Key_Up);
    ExpectPosition(0, 0, 0);
    EXPECT_TRUE(m_prompts.messages.empty());

    ChooseSound();
    // FRONT pad: first axis X, second axis -Y; cell 5 reports 25, cell 1 reports -15.
    Click(CQuorvelDlg::IDC_PAD_FRONT, PadCell(CQuorvelDlg::IDC_PAD_FRONT, 5, 1));
    ExpectPosition(25, 15, 0);
    // TOP pad: X and Z; Y kept.
    Click(CQuorvelDlg::IDC_PAD_TOP, PadCell(CQuorvelDlg::IDC_PAD_TOP, 2, 6));
    ExpectPosition(-5, 15, 35);
    // LEFT pad: Y and Z; X kept (read back from the marker).
    Click(CQuorvelDlg::IDC_PAD_LEFT, PadCell(CQuorvelDlg::IDC_PAD_LEFT, 4, 3));
    ExpectPosition(-5, 15, 5);
    // The switches step their own axis.
    QTest::keyClick(Control(CQuorvelDlg::IDC_SWITCH_Z), Qt::Key_Up);
    ExpectPosition(-5, 15, 6);
    QTest::keyClick(Control(CQuorvelDlg::IDC_SWITCH_X), Qt::Key_Down);
    EXPECT_EQ(m_dlg->m_nPosX, -6);
    EXPECT_TRUE(m_prompts.messages.empty());
}

TEST_F(MainDialog, PadEventTakesItsSecondAndThirdParameters) {
    Create();
    ChooseSound();
    m_dlg->OnSwitch1024Event(0, 30);
    m_dlg->OnPad1008Event(7, 15, 20);
    ExpectPosition(15, -20, 30);
}

TEST_F(MainDialog, RecordToggleIsDisabledUntilASoundIsChosen) {
    Create();
    ChooseSound();
    Click(CQuorvelDlg::IDC_RECORD);
    EXPECT_TRUE(m_dlg->m_bRecording);
    Click(CQuorvelDlg::IDC_RECORD);
    EXPECT_FALSE(m_dlg->m_bRecording);
}

TEST_F(MainDialog, AFailedWriteStopsTheRecordingAndTurnsTheToggleOff) {
    Create();
    ChooseSound();
    Click(CQuorvelDlg::IDC_RECORD);
    ASSERT_TRUE(m_dlg->m_bRecording);
    m_dlg->OnTimer(TIMER_RECORD);
    const std::string work = m_dlg->WorkFilePath();
    ASSERT_TRUE(wintest::MakeReadOnly(work));
    m_dlg->OnTimer(TIMER_RECORD);
    wintest::Restore(work);
    EXPECT_FALSE(m_dlg->m_bRecording);
    ASSERT_EQ(Texts(),
              std::vector<std::string>{"Recording stopped: the path could not be written to " + work + "."});
    // The toggle shows off: the next click starts a new recording rather than "stopping" again.
    Click(CQuorvelDlg::IDC_RECORD);
    EXPECT_TRUE(m_dlg->m_bRecording);
}

TEST_F(MainDialog, ADisabledRecordToggleFlipsButStartsNothing) {
    Create();
    // A disabled toggle still changes its state but tells nobody: after the sound is chosen the
    // next click turns it off (and recording stays off), the one after starts recording.
    Click(CQuorvelDlg::IDC_RECORD);
    EXPECT_FALSE(m_dlg->m_bRecording);
    ChooseSound();
    Click(CQuorvelDlg::IDC_RECORD);
    EXPECT_FALSE(m_dlg->m_bRecording);
    Click(CQuorvelDlg::IDC_RECORD);
    EXPECT_TRUE(m_dlg->m_bRecording);
}

TEST_F(MainDialog, ExitEnterAndEscapeEndTheModalRun) {
    struct Case {
        std::function<void(CQuorvelDlg&)> act;
        intptr_t result;
    };
    const Case cases[] = {
        {[](CQuorvelDlg& d) {
             QWidget* w = ui::WidgetFromHwnd(d.GetDlgItem(CQuorvelDlg::IDC_EXIT)->GetSafeHwnd());
             QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
         },
         0},
        {[](CQuorvelDlg& d) { QTest::keyClick(d.Widget(), Qt::Key_Return); }, IDOK},
        {[](CQuorvelDlg& d) { QTest::keyClick(d.Widget(), Qt::Key_Escape); }, IDCANCEL},
        {[](CQuorvelDlg& d) { d.Widget()->close(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        CQuorvelDlg dlg;
        QTimer::singleShot(50, [&] { c.act(dlg); });
        EXPECT_EQ(dlg.DoModal(), c.result);
    }
    EXPECT_TRUE(m_prompts.messages.empty());
}

TEST_F(MainDialog, AControlThatCannotBeCreatedEndsTheDialogWithoutAMessage) {
    ASSERT_EQ(ole::CurrentRegistry().UnregisterClass(CLSID_ZarnButtonCtrl, "ZARNBUTTON.ZarnButtonCtrl.1"),
              S_OK);
    CQuorvelDlg dlg;
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_TRUE(m_prompts.messages.empty());
    EXPECT_EQ(dlg.m_pD3DRM, nullptr); // released again by OnDestroy
}

} // namespace
