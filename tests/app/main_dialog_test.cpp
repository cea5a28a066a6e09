// The main dialog as a user meets it: the real control libraries registered in this process's
// registry, real pointer and key input on the controls, the sound on the loopback device and the
// prompts scripted, so every event row, the start-up steps and the system menu are seen working.

#include "accessible_tree.h"
#include "app/QuorvelDlg.h"
#include "audio/AudioSource.h"
#include "ole/registry.h"
#include "recording/WorkFile.h"
#include "sound/testing.h"
#include "maindialog.h"
#include "testenv.h"
#include "wavfixture.h"

#include "readonly.h"
#include "ui/prompt.h"
#include "ui/testing.h"
#include "ui/wnd.h"
#include "win/files.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLibrary>
#include <QPaintEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utime.h>

namespace {

using maindialog::WhenModalOpens;

class MainDialog : public maindialog::Fixture {
protected:
    void SetUp() override {
        ClearState();
        Fixture::SetUp();
        m_wave = testenv::Root() + "/tone.wav";
        testenv::WriteFile(m_wave, wavfixture::ToneFile(1600, 1, 8000));
    }
    void TearDown() override {
        Fixture::TearDown();
        ClearState();
    }
    // A test that quits with a path unsaved leaves it for the next start: no other test sees it.
    static void ClearState() {
        std::filesystem::remove(win::GetWindowsDirectory() + "/a3dsave.tmp");
        std::filesystem::remove_all(win::GetWindowsDirectory() + "/recovered");
    }

    void Create() {
        ASSERT_TRUE(OpenDialog());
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
    // A sound chosen and a path of two samples recorded, as the toggle and its timer do.
    void RecordTwoSamples(CQuorvelDlg& dlg) {
        m_prompts.fileAnswers = {m_wave};
        dlg.OnClickWave();
        dlg.OnRecordEvent(0, 1);
        dlg.OnTimer(TIMER_RECORD);
        dlg.OnTimer(TIMER_RECORD);
        dlg.OnRecordEvent(0, 0);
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
    std::string m_wave;
};

TEST_F(MainDialog, StartDeletesTheLastRunsWorkFileAndBuildsTheSizeMenu) {
    const std::string work = win::GetWindowsDirectory() + "/a3dsave.tmp";
    // Without samples there is nothing to keep.
    testenv::WriteFile(work, "[PathName]\r\nPN=/snd/a.wav\r\n[A3dRecPos]\r\n");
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
    EXPECT_EQ(items.back().text, "&About Quorvel…");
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
    // One version: the build's, as --version says it.
    EXPECT_NE(text.find("Quorvel Version " QUORVEL_VERSION), std::string::npos) << text;
    EXPECT_TRUE(m_dlg->Widget()->isVisible());
}

TEST_F(MainDialog, HelpShowsItsTextAndChangesNothingElse) {
    Create();
    ChooseSound();
    m_prompts.messages.clear();
    Click(CQuorvelDlg::IDC_HELP);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(m_prompts.messages[0].type & 0xF, MB_OK);
    // A page with headings, one table row for each control and each key, and one item for each
    // entry of the window menu, each saying what it does.
    QTextDocument page;
    page.setHtml(QString::fromStdString(Texts()[0]));
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> tables; // each table's first column
    for (QTextBlock b = page.begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() > 0)
            headings.push_back(b.text().toStdString());
    for (QTextFrame* f : page.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) {
            tables.emplace_back();
            for (int row = 1; row < t->rows(); ++row)
                tables.back().push_back(t->cellAt(row, 0).firstCursorPosition().block().text().toStdString());
        }
    EXPECT_EQ(headings, (std::vector<std::string>{"The panel", "Keys", "The window menu", "The command line",
                                                  "Files"}));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0],
              (std::vector<std::string>{"OPEN", "The 3-D view", "TOP, FRONT, LEFT", "X, Y, Z", "DISTANCE",
                                        "RECORD", "PLAY", "SAVE", "OPEN A3D", "EVENT LIST", "EXIT", "HELP"}));
    for (const char* key : {"Tab, Shift+Tab", "Space, Enter", "Left, Right, Up, Down", "Page Up, Page Down",
                            "Escape", "Alt+Space"})
        EXPECT_NE(std::find(tables[1].begin(), tables[1].end(), key), tables[1].end()) << key;
    const std::string plain = "\n" + page.toPlainText().toStdString();
    for (const char* item : {"Output:", "Export sound\u2026:", "Renderer link\u2026:", "Close:",
                             "About Quorvel…:", "quorvel --render FILE.a3d", "a3dsave.tmp"})
        EXPECT_NE(plain.find(item), std::string::npos) << item;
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
    EXPECT_EQ(m_prompts.fileDialogs[0].filter,
              "Sounds (*.wav *.flac *.ogg *.opus *.aif *.aiff) |*.wav;*.flac;*.ogg;*.opus;*.aif;*.aiff|");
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

// Every paint a widget receives, with its region.
class PaintLog : public QObject {
public:
    void Watch(QWidget* w) { w->installEventFilter(this); }
    std::map<QWidget*, QRegion> painted;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted[static_cast<QWidget*>(o)] += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// A playback tick that moves the source along X repaints the view, the X read-out and switch,
// and the two cells of each pad showing X; nothing else, and nothing twice: the panel is not
// drawn under the view, nor the dialog under the controls. What shows is what a full repaint
// shows.
TEST_F(MainDialog, APlaybackTickRepaintsOnlyWhatChanged) {
    Create();
    ChooseSound();
    testenv::WriteFile(m_dlg->WorkFilePath(),
                       "[PathName]\r\nPN=" + m_wave + "\r\n[A3dRecPos]\r\nREC00=010 000 000 \r\n");
    QWidget* dialog = m_dlg->Widget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // PLAY reads the path and draws it once; the tick is what is measured.
    m_dlg->OnClickPlay();
    m_dlg->KillTimer(TIMER_PLAY); // this test is the timer
    QApplication::processEvents();
    PaintLog log;
    log.Watch(dialog);
    const std::vector<int> controls = {1007, 1008, 1009, 1011, 1012, 1013, 1022, 1023, 1024};
    for (int id : controls)
        log.Watch(Control(id));

    m_dlg->OnTimer(TIMER_PLAY);
    QApplication::processEvents();
    ExpectPosition(10, 0, 0);

    // Of the dialog, only the marker's old and new places in the view.
    const QRegion view = log.painted[dialog];
    EXPECT_FALSE(view.isEmpty());
    EXPECT_TRUE((view - QRegion(0, 0, 300, 300)).isEmpty()) << "beyond the view";
    int area = 0;
    for (const QRect& r : view)
        area += r.width() * r.height();
    EXPECT_LT(area, 300 * 300 / 4) << "more than the marker's surroundings";
    for (int id : {1009, 1012, 1013, 1023, 1024})
        EXPECT_TRUE(log.painted[Control(id)].isEmpty()) << id << " did not change";
    for (int id : {1011, 1022})
        EXPECT_FALSE(log.painted[Control(id)].isEmpty()) << id;
    for (int id : {1007, 1008}) {
        const QRegion cells = log.painted[Control(id)];
        EXPECT_FALSE(cells.isEmpty()) << id;
        EXPECT_LE(cells.boundingRect().width(), Control(id)->width() / 3) << id << ": two neighbouring cells";
    }

    const QImage shown = dialog->grab().toImage();
    m_dlg->Invalidate(false);
    m_dlg->UpdateWindow();
    for (int id : controls)
        Control(id)->repaint();
    EXPECT_EQ(dialog->grab().toImage(), shown);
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

// Every way out of the program: EXIT, Enter, Escape, the close box and the window menu's Close.
struct WayOut {
    const char* name;
    std::function<void(CQuorvelDlg&, ui::ScriptedPrompts&)> act;
    intptr_t result;
};
const WayOut kWaysOut[] = {
    {"EXIT",
     [](CQuorvelDlg& d, ui::ScriptedPrompts&) {
         QWidget* w = ui::WidgetFromHwnd(d.GetDlgItem(CQuorvelDlg::IDC_EXIT)->GetSafeHwnd());
         QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
     },
     0},
    {"Enter", [](CQuorvelDlg& d, ui::ScriptedPrompts&) { QTest::keyClick(d.Widget(), Qt::Key_Return); },
     IDOK},
    {"Escape", [](CQuorvelDlg& d, ui::ScriptedPrompts&) { QTest::keyClick(d.Widget(), Qt::Key_Escape); },
     IDCANCEL},
    {"close box", [](CQuorvelDlg& d, ui::ScriptedPrompts&) { d.Widget()->close(); }, IDCANCEL},
    {"window menu Close",
     [](CQuorvelDlg& d, ui::ScriptedPrompts& p) {
         p.menuAnswers = {SC_CLOSE};
         // The window menu's key is the window's shortcut: it needs the window active, which a
         // loaded machine may not have made it yet.
         EXPECT_TRUE(QTest::qWaitForWindowActive(d.Widget()));
         QTest::keyClick(d.Widget(), Qt::Key_Space, Qt::AltModifier);
     },
     IDCANCEL},
};
const std::string kQuitQuestion = "The recorded path has not been saved. Quit anyway?";

TEST_F(MainDialog, EveryWayOutEndsAtOnceWhenNothingIsUnsaved) {
    for (const WayOut& w : kWaysOut) {
        m_prompts.messages.clear();
        CQuorvelDlg dlg;
        QTimer::singleShot(50, [&] {
            // A sound and a record toggle that wrote no sample yet: nothing to lose.
            m_prompts.fileAnswers = {m_wave};
            dlg.OnClickWave();
            dlg.OnRecordEvent(0, 1);
            dlg.OnRecordEvent(0, 0);
            w.act(dlg, m_prompts);
        });
        EXPECT_EQ(dlg.DoModal(), w.result) << w.name;
        EXPECT_TRUE(m_prompts.messages.empty()) << w.name;
    }
}

TEST_F(MainDialog, EveryWayOutAsksAboutARecordedPathAndNoKeepsTheWindow) {
    for (const WayOut& w : kWaysOut) {
        ClearState();
        m_prompts.messages.clear();
        m_prompts.messageAnswers = {IDNO, IDYES};
        CQuorvelDlg dlg;
        bool stayedAfterNo = false;
        QTimer::singleShot(50, [&] {
            RecordTwoSamples(dlg);
            w.act(dlg, m_prompts);
            stayedAfterNo = dlg.IsModalRunning() && dlg.Widget()->isVisible();
            w.act(dlg, m_prompts);
        });
        EXPECT_EQ(dlg.DoModal(), w.result) << w.name;
        EXPECT_TRUE(stayedAfterNo) << w.name;
        ASSERT_EQ(Texts(), (std::vector<std::string>{kQuitQuestion, kQuitQuestion})) << w.name;
        EXPECT_EQ(m_prompts.messages[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
        // Quitting anyway leaves the work file for the next start to keep.
        EXPECT_FALSE(ReadSample(dlg.WorkFilePath(), 1).empty()) << w.name;
    }
}

// Whether the question comes depends on what happened to the path since it was recorded.
TEST_F(MainDialog, AskingFollowsWhatHappenedToThePath) {
    const std::string saved = testenv::Root() + "/kept.a3d";
    struct Case {
        const char* name;
        std::function<void(CQuorvelDlg&)> after; // runs after two samples were recorded
        bool asks;
    };
    const Case cases[] = {
        {"recorded", [](CQuorvelDlg&) {}, true},
        {"saved",
         [&](CQuorvelDlg& d) {
             m_prompts.fileAnswers = {saved};
             d.OnClickSaveA3d();
         },
         false},
        {"saved, then edited",
         [&](CQuorvelDlg& d) {
             m_prompts.fileAnswers = {saved};
             d.OnClickSaveA3d();
             ASSERT_TRUE(WriteSample(d.WorkFilePath(), 0, "009 009 009 "));
         },
         true},
        {"saved, then loaded again, then recorded anew",
         [&](CQuorvelDlg& d) {
             m_prompts.fileAnswers = {saved};
             d.OnClickSaveA3d();
             m_prompts.fileAnswers = {saved};
             d.OnClickLoadA3d();
             d.OnRecordEvent(0, 1);
             d.OnTimer(TIMER_RECORD);
             d.OnRecordEvent(0, 0);
         },
         true},
        {"loaded",
         [&](CQuorvelDlg& d) {
             m_prompts.fileAnswers = {saved};
             d.OnClickLoadA3d();
         },
         false},
    };
    for (const Case& c : cases) {
        testenv::WriteFile(saved, "[PathName]\r\nPN=" + m_wave + "\r\n[A3dRecPos]\r\nREC00=001 001 001 \r\n");
        m_prompts.messages.clear();
        m_prompts.messageAnswers = {IDYES};
        CQuorvelDlg dlg;
        QTimer::singleShot(50, [&] {
            RecordTwoSamples(dlg);
            c.after(dlg);
            m_prompts.messages.clear();
            dlg.OnClickExit();
        });
        EXPECT_EQ(dlg.DoModal(), 0) << c.name;
        EXPECT_EQ(Texts(), c.asks ? std::vector<std::string>{kQuitQuestion} : std::vector<std::string>{})
            << c.name;
    }
}

// A work file an earlier session left with samples is kept under recovered/ before the start
// clears it, the user is told where, and only the 20 newest are kept.
TEST_F(MainDialog, StartKeepsAnEarlierSessionsPathInRecovered) {
    const std::string state = win::GetWindowsDirectory();
    const std::string recovered = state + "/recovered";
    const std::string path =
        "[PathName]\r\nPN=/snd/a.wav\r\n[A3dRecPos]\r\nREC00=001 002 003 \r\nREC01=004 005 006 ";
    // 21 older ones, two within one second, and a file of the user's own that is never pruned.
    // Each written when its name says (2020-01-01 00:00:NN), so they age by name.
    const auto written = [](const std::string& file, int second) {
        const utimbuf at{1577836800 + second, 1577836800 + second};
        ::utime(file.c_str(), &at);
    };
    for (int i = 0; i < 21; ++i) {
        const std::string file =
            recovered + "/2020-01-01_00-00-" + (i < 10 ? "0" : "") + std::to_string(i) + ".a3d";
        testenv::WriteFile(file, "old");
        written(file, i);
    }
    testenv::WriteFile(recovered + "/2020-01-01_00-00-00-2.a3d", "old");
    written(recovered + "/2020-01-01_00-00-00-2.a3d", 0);
    testenv::WriteFile(recovered + "/mine.a3d", "mine");
    testenv::WriteFile(state + "/a3dsave.tmp", path);

    Create();
    EXPECT_FALSE(win::FileExists(m_dlg->WorkFilePath()));
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    const std::string told = m_prompts.messages[0].text;
    const std::string prefix =
        "The path of an earlier session was not saved. It has been kept as " + recovered + "/";
    ASSERT_EQ(told.rfind(prefix, 0), 0u) << told;
    const std::string kept = told.substr(prefix.size(), told.size() - prefix.size() - 1);
    EXPECT_EQ(testenv::ReadFile(recovered + "/" + kept), path);

    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(recovered))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 21u); // 20 recovered and the user's own
    EXPECT_EQ(names.back(), "mine.a3d");
    // 22 older ones and the new one: the three oldest went, the two of second 00 and second 01.
    EXPECT_EQ(names.front(), "2020-01-01_00-00-02.a3d");
    EXPECT_NE(std::find(names.begin(), names.end(), kept), names.end());

    // The same second again: a new name, never the earlier copy overwritten.
    m_dlg->DestroyWindow();
    m_dlg.reset();
    m_prompts.messages.clear();
    testenv::WriteFile(state + "/a3dsave.tmp", path + "\r\nREC02=007 008 009 \r\n");
    Create();
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    EXPECT_NE(m_prompts.messages[0].text, told);
    EXPECT_EQ(testenv::ReadFile(recovered + "/" + kept), path);
}

TEST_F(MainDialog, APathThatCannotBeKeptStaysInTheWorkFile) {
    const std::string state = win::GetWindowsDirectory();
    const std::string path = "[PathName]\r\nPN=/snd/a.wav\r\n[A3dRecPos]\r\nREC00=001 002 003 \r\n";
    testenv::WriteFile(state + "/recovered", "a file where the folder should be");
    testenv::WriteFile(state + "/a3dsave.tmp", path);
    Create();
    EXPECT_EQ(testenv::ReadFile(m_dlg->WorkFilePath()), path);
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    EXPECT_NE(m_prompts.messages[0].text.find("could not be kept"), std::string::npos);
    std::filesystem::remove(state + "/recovered");
}

// A file handed in (the command line, a later start) opens as OPEN or OPEN A3D would take it.
TEST_F(MainDialog, HandedFilesOpenAsIfChosen) {
    const std::string a3d = testenv::Root() + "/walk.a3d";
    const std::string bytes = "[PathName]\r\nPN=" + m_wave + "\r\n[A3dRecPos]\r\nREC00=001 002 003 \r\n";
    testenv::WriteFile(a3d, bytes);
    testenv::WriteFile(testenv::Root() + "/notes.txt", "text");
    Create();
    m_dlg->OpenFile(m_wave);
    EXPECT_NE(m_dlg->m_pMarkerFrame, nullptr);
    EXPECT_EQ(m_dlg->m_szWavePath, m_wave);
    EXPECT_TRUE(m_prompts.fileDialogs.empty());

    m_dlg->OpenFile(a3d);
    EXPECT_EQ(m_dlg->m_strA3dPath, a3d);
    EXPECT_EQ(testenv::ReadFile(m_dlg->WorkFilePath()), bytes);
    EXPECT_TRUE(m_prompts.messages.empty());

    // A recorded path that was not saved is not replaced without asking.
    m_dlg->OnRecordEvent(0, 1);
    m_dlg->OnTimer(TIMER_RECORD);
    m_dlg->OnRecordEvent(0, 0);
    const std::string recorded = testenv::ReadFile(m_dlg->WorkFilePath());
    m_prompts.messageAnswers = {IDNO};
    m_dlg->OpenFile(a3d);
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"The recorded path has not been saved. Load " + a3d + " anyway?"});
    EXPECT_EQ(testenv::ReadFile(m_dlg->WorkFilePath()), recorded);

    m_prompts.messages.clear();
    m_dlg->OpenFile(testenv::Root() + "/notes.txt");
    m_dlg->OpenFile(testenv::Root() + "/missing.wav");
    ASSERT_EQ(m_prompts.messages.size(), 2u);
    EXPECT_NE(m_prompts.messages[0].text.find(
                  "neither a sound (.wav, .flac, .ogg, .opus, .aif, .aiff) nor an .a3d path"),
              std::string::npos);
    EXPECT_NE(m_prompts.messages[1].text.find("no such file"), std::string::npos);
    EXPECT_EQ(testenv::ReadFile(m_dlg->WorkFilePath()), recorded);
}

// Sounds of the other formats the open dialog offers are handed in as a WAV is, and play.
TEST_F(MainDialog, HandedFlacPlaysAsAWaveWould) {
    const std::string flac = testenv::Root() + "/tone.flac";
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 24 '" + flac + "' synth 0.5 sine 440").c_str()), 0);
    Create();
    m_dlg->OpenFile(flac);
    EXPECT_TRUE(m_prompts.messages.empty());
    EXPECT_EQ(m_dlg->m_szWavePath, flac);
    ASSERT_NE(m_dlg->m_pSource, nullptr);
    EXPECT_NE(m_dlg->m_pSource->m_pBuffer3D, nullptr);
}

TEST_F(MainDialog, AControlThatCannotBeCreatedEndsTheDialogWithoutAMessage) {
    ASSERT_EQ(ole::CurrentRegistry().UnregisterClass(CLSID_ZarnButtonCtrl, "ZARNBUTTON.ZarnButtonCtrl.1"),
              S_OK);
    CQuorvelDlg dlg;
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_TRUE(m_prompts.messages.empty());
    EXPECT_EQ(dlg.m_pD3DRM, nullptr); // released again by OnDestroy
}

using testenv::AccessibleTree;
using testenv::InTree;
std::string Text(QAccessibleInterface* i, QAccessible::Text t) {
    return testenv::AccessibleText(i, t);
}

TEST_F(MainDialog, AssistiveTechnologyFindsEveryControlNamedWithItsRoleAndValue) {
    Create();
    ChooseSound();
    m_dlg->OnSwitch1022Event(0, 15);
    m_dlg->OnSwitch1024Event(0, -20);
    ExpectPosition(15, 0, -20);

    struct Expect {
        int id;
        QAccessible::Role role;
        const char* name;
        const char* value; // nullptr: none
    };
    const Expect expected[] = {
        {CQuorvelDlg::IDC_PAD_TOP, QAccessible::Grouping, "TOP", "X 15, Z \u221220"},
        {CQuorvelDlg::IDC_PAD_FRONT, QAccessible::Grouping, "FRONT", "X 15, Y 0"},
        {CQuorvelDlg::IDC_PAD_LEFT, QAccessible::Grouping, "LEFT", "Y 0, Z \u221220"},
        {CQuorvelDlg::IDC_WAVE, QAccessible::Button, "OPEN", nullptr},
        {CQuorvelDlg::IDC_TEXT_X, QAccessible::StaticText, "X", "15"},
        {CQuorvelDlg::IDC_TEXT_Y, QAccessible::StaticText, "Y", "0"},
        {CQuorvelDlg::IDC_TEXT_Z, QAccessible::StaticText, "Z", "-20"},
        {CQuorvelDlg::IDC_EXIT, QAccessible::Button, "EXIT", nullptr},
        {CQuorvelDlg::IDC_HELP, QAccessible::Button, "HELP", nullptr},
        {CQuorvelDlg::IDC_SAVE_A3D, QAccessible::Button, "SAVE", nullptr},
        {CQuorvelDlg::IDC_SIZE, QAccessible::Button, "DISTANCE", nullptr},
        {CQuorvelDlg::IDC_PLAY, QAccessible::Button, "PLAY", nullptr},
        {CQuorvelDlg::IDC_LOAD_A3D, QAccessible::Button, "OPEN A3D", nullptr},
        {CQuorvelDlg::IDC_RECORD, QAccessible::CheckBox, "Record", nullptr},
        {CQuorvelDlg::IDC_SWITCH_X, QAccessible::SpinBox, "X switch", "15"},
        {CQuorvelDlg::IDC_SWITCH_Y, QAccessible::SpinBox, "Y switch", "0"},
        {CQuorvelDlg::IDC_SWITCH_Z, QAccessible::SpinBox, "Z switch", "-20"},
        {CQuorvelDlg::IDC_EVENT_LIST, QAccessible::Button, "EVENT LIST", nullptr},
    };
    const auto tree = AccessibleTree(m_dlg->Widget());
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.id);
        QAccessibleInterface* i = InTree(tree, Control(e.id));
        ASSERT_NE(i, nullptr) << "not reached from the dialog";
        EXPECT_EQ(i->role(), e.role);
        EXPECT_EQ(Text(i, QAccessible::Name), e.name);
        if (e.value) {
            EXPECT_EQ(Text(i, QAccessible::Value), e.value);
        }
        // What it does, as its tooltip says.
        EXPECT_FALSE(Text(i, QAccessible::Description).empty());
        EXPECT_FALSE(Control(e.id)->toolTip().isEmpty());
    }
    // Numbers also as numbers, for tools that read a value interface.
    QAccessibleInterface* xSwitch = InTree(tree, Control(CQuorvelDlg::IDC_SWITCH_X));
    ASSERT_TRUE(xSwitch && xSwitch->valueInterface());
    EXPECT_EQ(xSwitch->valueInterface()->currentValue().toInt(), 15);
    EXPECT_EQ(xSwitch->valueInterface()->minimumValue().toInt(), -60);
    EXPECT_EQ(xSwitch->valueInterface()->maximumValue().toInt(), 60);

    // A pad is a group of two sliders, one for each axis of its plane, and says first where the
    // sound is in it; a slider reads its axis and sets it, the others kept, within the room.
    QAccessibleInterface* top = InTree(tree, Control(CQuorvelDlg::IDC_PAD_TOP));
    EXPECT_EQ(Text(top, QAccessible::Description).rfind("X 15, Z \u221220\n", 0), 0u);
    struct Slider {
        int pad;
        const char* name;
        int value;
    };
    const Slider sliders[] = {
        {CQuorvelDlg::IDC_PAD_TOP, "TOP X", 15},     {CQuorvelDlg::IDC_PAD_TOP, "TOP Z", -20},
        {CQuorvelDlg::IDC_PAD_FRONT, "FRONT X", 15}, {CQuorvelDlg::IDC_PAD_FRONT, "FRONT Y", 0},
        {CQuorvelDlg::IDC_PAD_LEFT, "LEFT Y", 0},    {CQuorvelDlg::IDC_PAD_LEFT, "LEFT Z", -20}};
    std::map<std::string, QAccessibleInterface*> byName;
    for (const Slider& sl : sliders) {
        SCOPED_TRACE(sl.name);
        QAccessibleInterface* pad = InTree(tree, Control(sl.pad));
        ASSERT_EQ(pad->childCount(), 2);
        QAccessibleInterface* found = nullptr;
        for (int c = 0; c < 2; ++c)
            if (Text(pad->child(c), QAccessible::Name) == sl.name)
                found = pad->child(c);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->role(), QAccessible::Slider);
        EXPECT_EQ(found->parent(), pad);
        EXPECT_EQ(pad->indexOfChild(found) >= 0, true);
        ASSERT_NE(found->valueInterface(), nullptr);
        EXPECT_EQ(found->valueInterface()->currentValue().toInt(), sl.value);
        EXPECT_EQ(found->valueInterface()->minimumValue().toInt(), -60);
        EXPECT_EQ(found->valueInterface()->maximumValue().toInt(), 60);
        byName[sl.name] = found;
    }
    byName["FRONT Y"]->valueInterface()->setCurrentValue(33);
    ExpectPosition(15, 33, -20);
    EXPECT_EQ(byName["LEFT Y"]->valueInterface()->currentValue().toInt(), 33);
    byName["TOP Z"]->valueInterface()->setCurrentValue(500.0);
    ExpectPosition(15, 33, 60);
    byName["TOP X"]->valueInterface()->setCurrentValue(QStringLiteral("not a number"));
    ExpectPosition(15, 33, 60);
    m_dlg->OnSwitch1023Event(0, 0);
    m_dlg->OnSwitch1024Event(0, -20);

    // The record toggle is a checkable button with its state (shown as Qt shows its own, a check
    // box); pressing it as a tool does turns it on.
    QAccessibleInterface* record = InTree(tree, Control(CQuorvelDlg::IDC_RECORD));
    EXPECT_TRUE(record->state().checkable);
    EXPECT_FALSE(record->state().checked);
    EXPECT_FALSE(record->state().disabled);
    ASSERT_TRUE(record->actionInterface());
    record->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(m_dlg->m_bRecording);
    EXPECT_TRUE(record->state().checked);

    // The 3-D view is a named graphic whose description is where the sound is.
    QAccessibleInterface* view = nullptr;
    for (QAccessibleInterface* i : tree)
        if (i->role() == QAccessible::Graphic)
            view = i;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Text(view, QAccessible::Name), "3-D view");
    EXPECT_EQ(Text(view, QAccessible::Description), "The sound is at X 15, Y 0, Z \u221220.");
    EXPECT_EQ(view->rect().size(), QSize(300, 300));

    // Nothing under the dialog is left as an anonymous filler.
    for (QAccessibleInterface* i : tree) {
        if (i->object() == m_dlg->Widget() || i->state().invisible)
            continue;
        EXPECT_NE(i->role(), QAccessible::Client) << Text(i, QAccessible::Name);
        EXPECT_FALSE(Text(i, QAccessible::Name).empty()) << i->role();
    }
}

TEST_F(MainDialog, BeforeASoundTheToggleIsDisabledAndTheViewSaysSo) {
    Create();
    const auto tree = AccessibleTree(m_dlg->Widget());
    QAccessibleInterface* record = InTree(tree, Control(CQuorvelDlg::IDC_RECORD));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->state().disabled);
    int views = 0;
    for (QAccessibleInterface* i : tree) {
        if (i->role() == QAccessible::Graphic) {
            ++views;
            EXPECT_EQ(Text(i, QAccessible::Description), "No sound is open yet.");
        }
    }
    EXPECT_EQ(views, 1);
}

} // namespace
