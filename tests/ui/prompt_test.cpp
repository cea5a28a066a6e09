// The real prompt service, driven as a user would: each box is found while it is open.

#include "ui/prompt.h"
#include "ui/testing.h"
#include "ui/wnd.h"

#include "testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

// Runs `act` on the first modal window or popup that opens; one the action failed to end is
// closed after a while, so the test fails and does not hang.
void WhenOpen(std::function<void(QWidget*)> act) {
    // Call this before the call that opens the box: that call blocks, and its own event loop runs
    // the timer. What the action captures by reference must still be alive then. The timer has no
    // parent and deletes itself once it has found a window.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // An open menu is a popup and not a modal window, so both have to be asked for.
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w)
            return;
        // Stopped before the action runs, because the action may process events, and another
        // timeout would then run it a second time.
        poll->stop();
        poll->deleteLater();
        // With the window as context the timer goes away when the window does, so it can't touch a
        // box that has already ended. It is set before the action, which may end the window.
        QTimer::singleShot(10000, w, [w] { w->close(); });
        act(w);
    });
    poll->start(10);
}

// Types the path into the file name box and presses Enter, as a user does. (selectFile would lose
// the race with the box taking focus once the window is active: a focused box keeps its text, and
// the dialog then takes the folder for the answer and stays open.)
void ChooseFile(QFileDialog* dialog, const std::string& path) {
    // This is the object name inside Qt's own dialog, so the lookup depends on the native dialog
    // not being used.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    name->setText(QString::fromStdString(path));
    QTest::keyClick(name, Qt::Key_Return);
}

} // namespace

TEST(RealPrompts, MessageBoxesAnswerAsTheirButtons) {
    // Null selects the real service, whatever an earlier test had installed.
    ui::SetPromptService(nullptr);
    struct Case {
        UINT type;
        QMessageBox::StandardButton press;
        int answer;
        QMessageBox::Icon icon;
    } cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK, QMessageBox::NoIcon},
        {MB_OK | MB_ICONERROR, QMessageBox::Ok, IDOK, QMessageBox::Critical},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes, IDYES, QMessageBox::Question},
        {MB_YESNO | MB_ICONEXCLAMATION, QMessageBox::No, IDNO, QMessageBox::Warning},
    };
    for (const Case& c : cases) {
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Runs inside MessageBoxA, which does not return before the box ends, so capturing the
        // locals by reference is sound.
        WhenOpen([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // A failed ASSERT leaves just this lambda. The box then stays open until WhenOpen's
            // timer closes it.
            ASSERT_TRUE(box);
            // The texts and the icon are read before the click, since the click ends the box.
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->button(c.press)->click();
        });
        EXPECT_EQ(MessageBoxA(nullptr, "Replace the file?", "quorvel", c.type), c.answer);
        EXPECT_EQ(caption, "quorvel");
        EXPECT_EQ(text, "Replace the file?");
        EXPECT_EQ(icon, c.icon);
    }
}

// A text taller than the screen scrolls inside the box, which stays on the screen; a short one
// shows as it is.
TEST(RealPrompts, AMessageTallerThanTheScreenScrollsInsideTheBox) {
    ui::SetPromptService(nullptr);
    // The available geometry leaves out areas such as task bars, so the box has to fit in what is
    // really free.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    std::string tall;
    // 400 lines of at least 27 characters make over 10,000 characters.
    for (int line = 0; line < 400; ++line)
        tall += "Line " + std::to_string(line) + " of a long help text\n";
    for (const std::string& text : {tall, std::string("A short one.")}) {
        QSize size;
        bool scrolls = false;
        WhenOpen([&](QWidget* w) {
            // The size is taken while the box is still open.
            size = w->size();
            scrolls = w->findChild<QScrollArea*>() != nullptr;
            qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(MessageBoxA(nullptr, text, "quorvel", MB_OK), IDOK);
        EXPECT_LE(size.height(), room.height()) << text.size();
        EXPECT_LE(size.width(), room.width());
        // The short text has 12 characters and the tall one thousands, so 100 tells them apart:
        // scrolling is expected for the tall one alone.
        EXPECT_EQ(scrolls, text.size() > 100);
    }
}

TEST(RealPrompts, FileDialogIsQtsOwnWithTheFiltersOfTheRequest) {
    ui::SetPromptService(nullptr);
    const std::string wav = testenv::Root() + "/sounds/a.wav";
    testenv::WriteFile(wav, "RIFF");
    QStringList filters;
    // Starts as the wrong answer, so the check below fails if the action never ran.
    bool native = true;
    WhenOpen([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        filters = dialog->nameFilters();
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        ChooseFile(dialog, wav);
    });
    // The filter string holds pairs of description and pattern, each ended by a bar. This
    // description already shows its pattern, so the dialog must not add it again; the space before
    // the bar is dropped.
    CFileDialog open(true, nullptr, nullptr, OFN_HIDEREADONLY, "Wave files (*.wav) |*.wav|");
    EXPECT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), wav);
    EXPECT_EQ(filters, QStringList{"Wave files (*.wav)"});
    EXPECT_FALSE(native);

    WhenOpen([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        filters = dialog->nameFilters();
        // The names are read first, then the dialog is rejected, which DoModal must report as
        // IDCANCEL.
        dialog->reject();
    });
    // Here the descriptions lack their patterns, so these are appended in brackets, with the
    // semicolon turned into the space Qt expects.
    CFileDialog save(false, "a3d", nullptr, OFN_OVERWRITEPROMPT, "A3D files|*.a3d;*.A3D|All|*.*|");
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_EQ(filters, (QStringList{"A3D files (*.a3d *.A3D)", "All (*.*)"}));
}

TEST(RealPrompts, PopupMenuReturnsTheChosenCommandAndShowsChecks) {
    ui::SetPromptService(nullptr);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 102, "LARGE");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_CHECKED, 104, "SMALL");
    for (UINT flags : {TPM_LEFTALIGN, TPM_CENTERALIGN}) {
        QStringList texts;
        std::vector<bool> checked;
        QPoint at;
        int width = 0;
        WhenOpen([&](QWidget* w) {
            auto* popup = qobject_cast<QMenu*>(w);
            ASSERT_TRUE(popup);
            // Position and width are taken before the click, which closes the menu.
            at = popup->pos();
            width = popup->width();
            for (QAction* a : popup->actions()) {
                texts << a->text();
                checked.push_back(a->isChecked());
            }
            // The last action is SMALL. The separator counts as an action too, with an empty text,
            // which is why three texts are expected.
            QAction* small = popup->actions().back();
            QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(small).center());
        });
        const UINT chosen = ui::Prompts().TrackMenu({&menu, flags, QPoint(400, 300), nullptr});
        EXPECT_EQ(chosen, 104u);
        EXPECT_EQ(texts, (QStringList{"LARGE", "", "SMALL"}));
        EXPECT_EQ(checked, (std::vector<bool>{false, false, true}));
        // The same x means the left edge or the middle, depending on the flag: a menu 100 wide
        // centred on 400 starts at 350. The tolerance allows for the halved width being rounded.
        if (flags == TPM_CENTERALIGN)
            EXPECT_NEAR(at.x() + width / 2, 400, 2);
        else
            EXPECT_EQ(at.x(), 400);
    }
}

// A submenu (the window menu's Output) opens from its item, and a command in it is what comes back.
TEST(RealPrompts, SubmenuCommandsComeBackAsTheMenusOwn) {
    ui::SetPromptService(nullptr);
    // The submenu is declared first so that it is destroyed last: the menu is given its address.
    CMenu output, menu;
    output.CreatePopupMenu();
    output.AppendMenu(MF_STRING, 0x150, "As configured");
    output.AppendMenu(MF_STRING | MF_CHECKED, 0x160, "Headphones");
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 0xF060, "Close");
    // With MF_POPUP the id argument carries the address of the submenu and not a command.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&output), "Output");
    QStringList texts, inner;
    WhenOpen([&](QWidget* w) {
        auto* popup = qobject_cast<QMenu*>(w);
        ASSERT_TRUE(popup);
        for (QAction* a : popup->actions())
            texts << a->text();
        QMenu* sub = popup->actions().back()->menu();
        ASSERT_TRUE(sub);
        for (QAction* a : sub->actions())
            inner << a->text() + (a->isChecked() ? "*" : "");
        // Down to "Output", into it, down to "Headphones", choose.
        for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right})
            QTest::keyClick(popup, Qt::Key(key));
        // The delay gives the submenu time to open and take keys. Right has already highlighted
        // its first item, so a single Down reaches the second one, 0x160.
        QTimer::singleShot(50, [sub] {
            QTest::keyClick(sub, Qt::Key_Down);
            QTest::keyClick(sub, Qt::Key_Return);
        });
    });
    EXPECT_EQ(ui::Prompts().TrackMenu({&menu, TPM_LEFTALIGN, QPoint(400, 300), nullptr}), 0x160u);
    EXPECT_EQ(texts, (QStringList{"Close", "Output"}));
    EXPECT_EQ(inner, (QStringList{"As configured", "Headphones*"}));
    // By command, the submenu's items are the menu's own.
    EXPECT_EQ(menu.CheckMenuItem(0x150, MF_BYCOMMAND | MF_CHECKED), 0u);
    EXPECT_EQ(output.GetMenuState(0x150, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // An item that opens a submenu has no command of its own, and this value says so.
    EXPECT_EQ(menu.GetMenuItemID(1), 0xFFFFFFFFu);
}

// One suite for every prompt service: the real one answered as a user would, and the scripted
// double answered from its queues, must give their callers the same answers.
namespace {

// Each method prepares one answer and must be called before the prompt it is meant for. The real
// driver sets a watcher on the next window, the scripted one appends to a queue.
class PromptDriver {
public:
    virtual ~PromptDriver() = default;
    virtual void AnswerMessage(int answer) = 0;
    virtual void AnswerFile(const std::string& path) = 0; // "" cancels
    virtual void ChooseCommand(UINT id) = 0;              // 0 chooses nothing
    virtual void CancelNextProgress() = 0;
};

class RealService : public PromptDriver {
public:
    RealService() { ui::SetPromptService(nullptr); }
    void AnswerMessage(int answer) override {
        // Captured by value, because this method returns before the box opens.
        WhenOpen([answer](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_TRUE(box);
            // Answers other than IDYES and IDNO press Ok, so the box under test must have the
            // button that the answer stands for.
            box->button(answer == IDYES  ? QMessageBox::Yes
                        : answer == IDNO ? QMessageBox::No
                                         : QMessageBox::Ok)
                ->click();
        });
    }
    void AnswerFile(const std::string& path) override {
        WhenOpen([path](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_TRUE(dialog);
            // An empty path stands for the user cancelling.
            if (path.empty()) {
                dialog->reject();
                return;
            }
            ChooseFile(dialog, path);
        });
    }
    void ChooseCommand(UINT id) override {
        WhenOpen([id](QWidget* w) {
            auto* popup = qobject_cast<QMenu*>(w);
            ASSERT_TRUE(popup);
            // An action's data holds its command id. An id of 0 is kept out of the comparison
            // because an action without data also reads as 0; the loop then finds nothing and the
            // menu is closed unanswered.
            for (QAction* a : popup->actions())
                if (id && a->data().toULongLong() == id) {
                    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier,
                                      popup->actionGeometry(a).center());
                    return;
                }
            popup->close();
        });
    }
    void CancelNextProgress() override {
        WhenOpen([](QWidget* w) {
            auto* box = qobject_cast<QProgressDialog*>(w);
            ASSERT_TRUE(box);
            // The delay lets the box run for a moment before it is cancelled. With the box as
            // context, nothing fires if it ends earlier.
            QTimer::singleShot(60, box, [box] { box->cancel(); });
        });
    }
};

class ScriptedService : public PromptDriver {
public:
    ScriptedService() { ui::SetPromptService(&m_prompts); }
    // The service holds a pointer to m_prompts, so it is switched back here, before the member is
    // destroyed.
    ~ScriptedService() override { ui::SetPromptService(nullptr); }
    void AnswerMessage(int answer) override { m_prompts.messageAnswers.push_back(answer); }
    void AnswerFile(const std::string& path) override { m_prompts.fileAnswers.push_back(path); }
    void ChooseCommand(UINT id) override { m_prompts.menuAnswers.push_back(id); }
    void CancelNextProgress() override { m_prompts.progressCancelAt.push_back(1); }

private:
    ui::ScriptedPrompts m_prompts;
};

struct ServiceCase {
    const char* name;
    // A function and not a finished driver: constructing one installs its service for the whole
    // program, which must happen when the test starts and not when the cases are listed.
    std::function<std::unique_ptr<PromptDriver>()> make;
};

class PromptService : public ::testing::TestWithParam<ServiceCase> {
protected:
    void SetUp() override { service = GetParam().make(); }
    // Destroyed here so that the scripted service is uninstalled before the next test begins.
    void TearDown() override { service.reset(); }
    std::unique_ptr<PromptDriver> service;
};

INSTANTIATE_TEST_SUITE_P(
    Services, PromptService,
    ::testing::Values(ServiceCase{"Real", [] { return std::make_unique<RealService>(); }},
                      ServiceCase{"Scripted", [] { return std::make_unique<ScriptedService>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(PromptService, MessageBoxesGiveTheButtonChosen) {
    const std::pair<UINT, int> cases[] = {
        {MB_OK, IDOK}, {MB_YESNO | MB_ICONQUESTION, IDYES}, {MB_YESNO, IDNO}};
    for (const auto& [type, answer] : cases) {
        // One answer is prepared per box, just before it is asked for.
        service->AnswerMessage(answer);
        EXPECT_EQ(ui::Prompts().MessageBox({"Replace the file?", "quorvel", type, nullptr}), answer);
    }
}

TEST_P(PromptService, FileDialogsGiveTheFileChosenOrNothing) {
    const std::string wav = testenv::Root() + "/suite/a.wav";
    testenv::WriteFile(wav, "RIFF");
    const ui::FileDialogRequest request{true,   "Wave files (*.wav) |*.wav|", OFN_HIDEREADONLY, "", "",
                                        nullptr};
    std::string path;
    service->AnswerFile(wav);
    EXPECT_TRUE(ui::Prompts().FileDialog(request, path));
    EXPECT_EQ(path, wav);
    // The same request again, this time cancelled: the result is false, and path isn't looked at.
    service->AnswerFile("");
    EXPECT_FALSE(ui::Prompts().FileDialog(request, path));
}

TEST_P(PromptService, MenusGiveTheCommandChosenOrNone) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 102, "LARGE");
    menu.AppendMenu(MF_STRING | MF_CHECKED, 104, "SMALL");
    // Both commands are tried in an order other than the menu's, then 0, which closes the menu
    // with nothing chosen.
    for (UINT id : {104u, 102u, 0u}) {
        service->ChooseCommand(id);
        EXPECT_EQ(ui::Prompts().TrackMenu({&menu, TPM_LEFTALIGN, QPoint(400, 300), nullptr}), id);
    }
}

// The box stays while the work goes on and closes when it ends; a cancelled box ends though the
// work never would.
TEST_P(PromptService, ProgressRunsUntilTheWorkEndsOrIsCancelled) {
    for (bool cancel : {false, true}) {
        if (cancel)
            service->CancelNextProgress();
        // Counts how often the work is asked for its progress. Uncancelled, the replies are 20,
        // 40, 60, 80, 100 and then -1, which ends the box. In the cancelled run the reply stays at
        // 50, so nothing but the cancel can end it.
        int polls = 0;
        ui::ProgressRequest box{"Export sound", "Rendering…", nullptr, [&] {
                                    ++polls;
                                    return cancel ? 50 : polls < 6 ? polls * 20 : -1;
                                }};
        // True means the work ran to its end, false that it was cancelled.
        EXPECT_EQ(ui::Prompts().RunProgress(box), !cancel);
        if (!cancel) {
            // Exactly six also shows that the work isn't asked again after -1. The count of the
            // cancelled run depends on timing and isn't checked.
            EXPECT_EQ(polls, 6);
        }
    }
}

} // namespace
