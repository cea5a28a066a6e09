#include "accessible_tree.h"
#include "app/QuorvelDlg.h"
#include "dialog_double.h"
#include "EditValueDlg.h"
#include "EventListDlg.h"
#include "SmoothDlg.h"
#include "recording/WorkFile.h"
#include "testenv.h"
#include "ui/prompt.h"
#include "ui/testing.h"
#include "ui/resource.h"
#include "win/files.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

template <class W> W* Item(QWidget* dlg, int id) {
    for (W* w : dlg->findChildren<W*>())
        if (w->property(ui::kCtrlIdProperty).toInt() == id)
            return w;
    return nullptr;
}

void Click(QWidget* dlg, int id) {
    QAbstractButton* b = Item<QAbstractButton>(dlg, id);
    ASSERT_NE(b, nullptr) << id;
    b->click();
}

// Scripts not yet run when a test ends must not run in the next one.
std::vector<QTimer*>& Pending() {
    static std::vector<QTimer*> pending;
    return pending;
}

// Runs script on the next modal dialog with this caption, from inside its own loop.
void WhenOpen(const QString& caption, std::function<void(QWidget*)> script) {
    auto* poll = new QTimer;
    Pending().push_back(poll);
    QObject::connect(poll, &QTimer::timeout, [poll, caption, script] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->windowTitle() != caption)
            return;
        poll->stop();
        std::erase(Pending(), poll);
        poll->deleteLater();
        script(w);
    });
    poll->start(10);
}

void Enter(QWidget* value, const char* x, const char* y, const char* z) {
    Item<QLineEdit>(value, CEditValueDlg::IDC_VALUE_X)->setText(x);
    Item<QLineEdit>(value, CEditValueDlg::IDC_VALUE_Y)->setText(y);
    Item<QLineEdit>(value, CEditValueDlg::IDC_VALUE_Z)->setText(z);
}

const char* const kEntries[] = {"-05 012 060 ", "001 001 001 ", "002 002 002 ", "003 003 003 ",
                                "004 004 004 "};

// Five samples, a gap at REC05, and one more sample after the gap.
std::string FiveAndAGap() {
    std::string bytes = "[PathName]\r\nPN=/snd/walk.wav\r\n[A3dRecPos]\r\n";
    for (int i = 0; i < 5; ++i)
        bytes += SampleKey(i) + "=" + kEntries[i] + "\r\n";
    return bytes + "REC06=006 006 006 \r\n";
}

class PathList : public ::testing::Test {
protected:
    void SetUp() override {
        ui::SetCurrentResourceModule({":/quorvel"});
        ui::SetPromptService(&prompts);
        dir = testenv::Root() + "/editor-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        work = dir + "/a3dsave.tmp";
        testenv::WriteFile(work, FiveAndAGap());
    }
    void TearDown() override {
        EXPECT_TRUE(Pending().empty()) << "a dialog that a script waited for never opened";
        for (QTimer* t : Pending())
            delete t;
        Pending().clear();
        if (list)
            list->DestroyWindow();
        ui::SetPromptService(nullptr);
    }
    QWidget* Open(const std::string& a3d = "") {
        list = std::make_unique<CEventListDlg>(work);
        list->m_strA3dFile = a3d;
        EXPECT_TRUE(list->Create());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list->Widget()));
        return list->Widget();
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> out;
        for (int i = 0; i < list->m_listEntries.GetCount(); ++i) {
            CString s;
            list->m_listEntries.GetText(i, s);
            out.push_back(s);
        }
        return out;
    }
    std::vector<std::string> Entries(std::initializer_list<int> of) const {
        std::vector<std::string> out;
        for (int i : of)
            out.push_back(kEntries[i]);
        return out;
    }

    ui::ScriptedPrompts prompts;
    std::string dir, work;
    std::unique_ptr<CEventListDlg> list;
};

TEST_F(PathList, ShowsTheSamplesUpToTheFirstGap) {
    QWidget* w = Open(dir + "/walk.a3d");
    EXPECT_EQ(Entries(), Entries({0, 1, 2, 3, 4}));
    EXPECT_EQ(list->m_listEntries.GetCurSel(), LB_ERR);
    QLineEdit* carrier = Item<QLineEdit>(w, CEventListDlg::IDC_A3DFILE);
    ASSERT_NE(carrier, nullptr);
    EXPECT_FALSE(carrier->isVisible());
    EXPECT_EQ(carrier->text().toStdString(), dir + "/walk.a3d");
    EXPECT_EQ(w->windowTitle(), "EventList");
    EXPECT_EQ(Item<QAbstractButton>(w, CEventListDlg::IDC_WRITEBACK)->text(), QString::fromUtf8("ˇ"));
}

TEST_F(PathList, AMissingWorkFileGivesAnEmptyList) {
    win::DeleteFile(work);
    Open();
    EXPECT_TRUE(Entries().empty());
}

struct Step {
    int selectBefore; // -1: none
    int button;
};
struct ListCase {
    const char* name;
    int entries; // the first n of the five
    std::vector<Step> steps;
    std::vector<int> after; // indices into the five
    int selection;
};

class ListOperations : public PathList, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListOperations, EditTheListAsTheButtonsSay) {
    const ListCase& c = GetParam();
    QWidget* w = Open();
    for (int i = list->m_listEntries.GetCount() - 1; i >= c.entries; --i)
        list->m_listEntries.DeleteString(i);
    for (const Step& s : c.steps) {
        list->m_listEntries.SetCurSel(s.selectBefore);
        Click(w, s.button);
    }
    std::vector<std::string> expected;
    for (int i : c.after)
        expected.push_back(kEntries[i]);
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(list->m_listEntries.GetCurSel(), c.selection);
    EXPECT_EQ(testenv::ReadFile(work), FiveAndAGap()); // nothing is written until write-back
}

constexpr int kIns = CEventListDlg::IDC_INSERT, kDel = CEventListDlg::IDC_DELETE,
              kUp = CEventListDlg::IDC_MOVEUP, kDown = CEventListDlg::IDC_MOVEDOWN;

INSTANTIATE_TEST_SUITE_P(
    Table, ListOperations,
    ::testing::Values(ListCase{"delete_one_and_two", 5, {{1, kDel}, {1, kDel}}, {0, 3, 4}, 1},
                      ListCase{"delete_last_of_three", 3, {{2, kDel}}, {0, 1}, 1},
                      ListCase{"delete_only_entry", 1, {{0, kDel}}, {}, LB_ERR},
                      ListCase{"up_on_first_does_nothing", 5, {{0, kUp}}, {0, 1, 2, 3, 4}, 0},
                      ListCase{"down_on_last_does_nothing", 5, {{4, kDown}}, {0, 1, 2, 3, 4}, 4},
                      ListCase{"up_moves_and_follows", 5, {{2, kUp}}, {0, 2, 1, 3, 4}, 1},
                      ListCase{"down_moves_and_follows", 5, {{2, kDown}}, {0, 1, 3, 2, 4}, 3},
                      ListCase{"nothing_selected_does_nothing",
                               5,
                               {{-1, kUp}, {-1, kDown}, {-1, kDel}, {-1, kIns}},
                               {0, 1, 2, 3, 4},
                               LB_ERR}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PathList, WriteBackRewritesTheKeysAndClearsTheRestUpToTheGap) {
    QWidget* w = Open();
    list->m_listEntries.SetCurSel(1);
    Click(w, kDel);
    Click(w, kDel);
    Click(w, CEventListDlg::IDC_WRITEBACK);
    EXPECT_EQ(testenv::ReadFile(work),
              "[PathName]\r\nPN=/snd/walk.wav\r\n[A3dRecPos]\r\nREC00=-05 012 060 \r\n"
              "REC01=003 003 003 \r\nREC02=004 004 004 \r\nREC06=006 006 006 \r\n");
    EXPECT_TRUE(w->isVisible()); // the dialog stays open
    EXPECT_FALSE(win::FileExists(dir + "/walk.a3d"));

    // An emptied list clears the path; the key behind the gap is not part of it.
    for (list->m_listEntries.SetCurSel(0); list->m_listEntries.GetCount();)
        Click(w, kDel);
    Click(w, CEventListDlg::IDC_WRITEBACK);
    EXPECT_EQ(testenv::ReadFile(work),
              "[PathName]\r\nPN=/snd/walk.wav\r\n[A3dRecPos]\r\nREC06=006 006 006 \r\n");
}

TEST_F(PathList, WriteBackAlsoReplacesTheLoadedFile) {
    testenv::WriteFile(dir + "/walk.a3d", "old");
    QWidget* w = Open(dir + "/walk.a3d");
    list->m_listEntries.SetCurSel(4);
    Click(w, kUp);
    Click(w, CEventListDlg::IDC_WRITEBACK);
    EXPECT_EQ(testenv::ReadFile(dir + "/walk.a3d"), testenv::ReadFile(work));
    EXPECT_EQ(ReadSample(work, 3), kEntries[4]);
}

TEST_F(PathList, InsertPutsTheNewValueBeforeTheSelection) {
    QWidget* w = Open();
    list->m_listEntries.SetCurSel(2);
    WhenOpen("Edit Value", [](QWidget* value) {
        EXPECT_EQ(Item<QLineEdit>(value, CEditValueDlg::IDC_VALUE_X)->text(), "0");
        Enter(value, "5", "-7", "60");
        Click(value, IDOK);
    });
    Click(w, kIns);
    auto expected = Entries({0, 1});
    expected.push_back("005 -07 060 ");
    for (int i : {2, 3, 4})
        expected.push_back(kEntries[i]);
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(list->m_listEntries.GetCurSel(), 2);

    WhenOpen("Edit Value", [](QWidget* value) { Click(value, IDCANCEL); });
    Click(w, kIns);
    EXPECT_EQ(Entries(), expected);
}

TEST_F(PathList, DoubleClickEditsInPlaceAndCancelKeepsTheEntry) {
    QWidget* w = Open();
    QListWidget* entries = Item<QListWidget>(w, CEventListDlg::IDC_ENTRIES);
    ASSERT_NE(entries, nullptr);
    const auto doubleClick = [&](int row) {
        const QPoint at = entries->visualItemRect(entries->item(row)).center();
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(entries->viewport(), Qt::LeftButton, {}, at);
    };
    std::array<QString, 3> shown;
    WhenOpen("Edit Value", [&](QWidget* value) {
        for (int i = 0; i < 3; ++i)
            shown[i] = Item<QLineEdit>(value, CEditValueDlg::IDC_VALUE_X + i)->text();
        Click(value, IDOK);
    });
    doubleClick(0);
    EXPECT_EQ(shown, (std::array<QString, 3>{"-5", "12", "60"}));
    EXPECT_EQ(Entries(), Entries({0, 1, 2, 3, 4}));
    EXPECT_EQ(list->m_listEntries.GetCurSel(), 0);

    WhenOpen("Edit Value", [](QWidget* value) {
        Enter(value, "9", "9", "9");
        Click(value, IDCANCEL);
    });
    doubleClick(3);
    EXPECT_EQ(Entries(), Entries({0, 1, 2, 3, 4}));

    WhenOpen("Edit Value", [](QWidget* value) {
        Enter(value, "-60", "0", "7");
        Click(value, IDOK);
    });
    doubleClick(3);
    auto expected = Entries({0, 1, 2});
    expected.push_back("-60 000 007 ");
    expected.push_back(kEntries[4]);
    EXPECT_EQ(Entries(), expected);
}

TEST_F(PathList, ValueDialogRefusesOutOfRangeAndNonIntegers) {
    QWidget* w = Open();
    list->m_listEntries.SetCurSel(0);
    bool stayedOpen = false;
    WhenOpen("Edit Value", [&](QWidget* value) {
        Enter(value, "1", "61", "2");
        Click(value, IDOK);
        Enter(value, "1", "2", "abc");
        Click(value, IDOK);
        stayedOpen = value->isVisible() && QApplication::activeModalWidget() == value;
        Click(value, IDCANCEL);
    });
    Click(w, kIns);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].text, "Please enter an integer between -60 and 60.");
    EXPECT_EQ(prompts.messages[1].text, "Please enter an integer.");
    EXPECT_EQ(Entries(), Entries({0, 1, 2, 3, 4}));
}

// An hour of path works like five samples: the keyboard and the scroll bar reach its end, a
// double-click there edits the entry under the pointer, the buttons act on it, and the
// write-back leaves exactly the edited path.
TEST_F(PathList, AnHourLongPathScrollsSelectsAndEditsAtItsEnd) {
    constexpr int kSamples = 72000;
    std::string bytes = "[PathName]\r\nPN=/snd/walk.wav\r\n[A3dRecPos]\r\n";
    for (int i = 0; i < kSamples; ++i)
        bytes += SampleKey(i) + "=" + FormatSample(i % 121 - 60, i % 61 - 30, i % 13) + "\r\n";
    testenv::WriteFile(work, bytes);
    QWidget* w = Open();
    QListWidget* entries = Item<QListWidget>(w, CEventListDlg::IDC_ENTRIES);
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(list->m_listEntries.GetCount(), kSamples);

    entries->setFocus();
    QTest::keyClick(entries, Qt::Key_End);
    EXPECT_EQ(list->m_listEntries.GetCurSel(), kSamples - 1);
    EXPECT_EQ(entries->verticalScrollBar()->value(), entries->verticalScrollBar()->maximum());
    QTest::keyClick(entries, Qt::Key_PageUp);
    const int afterPageUp = list->m_listEntries.GetCurSel();
    EXPECT_LT(afterPageUp, kSamples - 1);
    EXPECT_GT(afterPageUp, kSamples - 40);

    // The last row, as the user double-clicks it once the list shows its end.
    entries->scrollToBottom();
    const QPoint last = entries->visualItemRect(entries->item(kSamples - 1)).center();
    ASSERT_TRUE(entries->viewport()->rect().contains(last));
    WhenOpen("Edit Value", [](QWidget* value) {
        EXPECT_EQ(Item<QLineEdit>(value, CEditValueDlg::IDC_VALUE_X)->text(),
                  QString::number((kSamples - 1) % 121 - 60));
        Enter(value, "7", "8", "9");
        Click(value, IDOK);
    });
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, last);
    QTest::mouseDClick(entries->viewport(), Qt::LeftButton, {}, last);
    EXPECT_EQ(list->m_listEntries.GetCurSel(), kSamples - 1);

    Click(w, kUp); // the edited entry moves to kSamples - 2
    list->m_listEntries.SetCurSel(0);
    Click(w, kDel); // and everything after the first entry moves up one
    Click(w, CEventListDlg::IDC_WRITEBACK);
    EXPECT_EQ(ReadSample(work, kSamples - 3), "007 008 009 ");
    EXPECT_EQ(ReadSample(work, kSamples - 2),
              FormatSample((kSamples - 2) % 121 - 60, (kSamples - 2) % 61 - 30, (kSamples - 2) % 13));
    EXPECT_EQ(ReadSample(work, kSamples - 1), "");
    EXPECT_EQ(ReadSample(work, 0), FormatSample(1 % 121 - 60, 1 % 61 - 30, 1));
}

// From the main dialog's button: the loaded .a3d file is handed over, and the editor runs modally.
TEST_F(PathList, OpensFromTheMainDialogWithTheLoadedFile) {
    CQuorvelDlg main;
    ASSERT_TRUE(main.Create());
    testenv::WriteFile(main.WorkFilePath(), FiveAndAGap());
    main.m_strA3dPath = dir + "/walk.a3d";
    testenv::WriteFile(main.m_strA3dPath, "old");
    // While the list is open the room marks the selected entry and shows the path written back.
    std::vector<int> marked;
    size_t pathAfterWriteBack = 0;
    WhenOpen("EventList", [&](QWidget* editor) {
        auto* entries = Item<QListWidget>(editor, CEventListDlg::IDC_ENTRIES);
        EXPECT_EQ(entries->count(), 5);
        entries->setCurrentRow(3);
        marked.push_back(main.m_nPathHighlight);
        entries->setCurrentRow(0);
        marked.push_back(main.m_nPathHighlight);
        Click(editor, kDel);
        Click(editor, CEventListDlg::IDC_WRITEBACK);
        pathAfterWriteBack = main.m_vPath.size();
        Click(editor, IDOK);
    });
    main.OnClickEventList();
    EXPECT_EQ(marked, (std::vector<int>{3, 0}));
    EXPECT_EQ(main.m_nPathHighlight, -1); // nothing is marked once the list is closed
    EXPECT_EQ(pathAfterWriteBack, 4u);
    EXPECT_EQ(ReadSample(main.WorkFilePath(), 0), kEntries[1]);
    EXPECT_EQ(ReadSample(main.WorkFilePath(), 4), "");
    EXPECT_EQ(testenv::ReadFile(main.m_strA3dPath), testenv::ReadFile(main.WorkFilePath()));
    main.DestroyWindow();
}

// The editor: its symbol buttons are read out by what they do, every control has a tooltip.
TEST(EditorTexts, TheEditorsControlsAreNamedForAssistiveTechnology) {
    CEventListDlg list(testenv::Root() + "/path.tmp");
    ASSERT_TRUE(list.Create());
    const std::map<int, std::string> names = {{IDOK, "EXIT"},
                                              {CEventListDlg::IDC_ENTRIES, "Path positions"},
                                              {CEventListDlg::IDC_INSERT, "Insert"},
                                              {CEventListDlg::IDC_DELETE, "Delete"},
                                              {CEventListDlg::IDC_MOVEUP, "Move up"},
                                              {CEventListDlg::IDC_MOVEDOWN, "Move down"},
                                              {CEventListDlg::IDC_WRITEBACK, "Write back"}};
    const auto tree = testenv::AccessibleTree(list.Widget());
    for (const auto& [id, name] : names) {
        SCOPED_TRACE(id);
        QWidget* w = ui::WidgetFromHwnd(list.GetDlgItem(id)->GetSafeHwnd());
        QAccessibleInterface* i = testenv::InTree(tree, w);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(testenv::AccessibleText(i, QAccessible::Name), name);
        EXPECT_NE(i->role(), QAccessible::Client);
        EXPECT_FALSE(w->toolTip().isEmpty());
    }
    list.DestroyWindow();

    CEditValueDlg value;
    ASSERT_TRUE(value.Create());
    const auto valueTree = testenv::AccessibleTree(value.Widget());
    for (const auto& [id, name] : std::map<int, std::string>{{CEditValueDlg::IDC_VALUE_X, "X"},
                                                             {CEditValueDlg::IDC_VALUE_Y, "Y"},
                                                             {CEditValueDlg::IDC_VALUE_Z, "Z"}}) {
        QWidget* w = ui::WidgetFromHwnd(value.GetDlgItem(id)->GetSafeHwnd());
        QAccessibleInterface* i = testenv::InTree(valueTree, w);
        ASSERT_NE(i, nullptr) << id;
        EXPECT_EQ(testenv::AccessibleText(i, QAccessible::Name), name);
        EXPECT_EQ(i->role(), QAccessible::EditableText);
        EXPECT_FALSE(w->toolTip().isEmpty());
    }
    value.DestroyWindow();
}

} // namespace

namespace {

// Runs of columns of r that hold ink darker than the background, split where a gap of at least
// `gap` empty columns falls: the words of a line of text, from pixels.
std::vector<std::pair<int, int>> InkRuns(const QImage& img, const QRect& r, int gap) {
    const QColor back(img.pixel(r.left(), r.top()));
    std::vector<std::pair<int, int>> runs;
    int empty = gap;
    for (int x = r.left(); x <= r.right(); ++x) {
        bool ink = false;
        for (int y = r.top(); y <= r.bottom() && !ink; ++y)
            ink = std::abs(QColor(img.pixel(x, y)).lightness() - back.lightness()) > 60;
        if (ink) {
            if (empty >= gap || runs.empty())
                runs.push_back({x, x});
            runs.back().second = x;
            empty = 0;
        } else {
            ++empty;
        }
    }
    return runs;
}

} // namespace

// The header fits on its one line and its X, Y and Z stand over the list's three columns. With
// QUORVEL_SHOTS_DIR set, the editor as grabbed is written there.
TEST_F(PathList, HeaderFitsAndNamesItsColumns) {
    QWidget* w = Open();
    QLabel* header = nullptr;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == "X    Y    Z    (50ms Align)")
            header = l;
    ASSERT_NE(header, nullptr) << "the system's text, as it stands";
    EXPECT_GE(header->width(), header->sizeHint().width()) << "cut";
    EXPECT_LE(header->geometry().right(), w->width());
    EXPECT_LE(header->sizeHint().height(), header->height() + 2) << "wrapped onto a second line";

    auto* entries = Item<QListWidget>(w, CEventListDlg::IDC_ENTRIES);
    ASSERT_NE(entries, nullptr);
    entries->setCurrentRow(-1);
    const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal s = shot.devicePixelRatio();
    if (const char* dir = std::getenv("QUORVEL_SHOTS_DIR"))
        shot.save(QString("%1/event-list-%2.png").arg(dir).arg(qRound(s * 100)));
    const auto device = [s](QRect r) {
        return QRect(qRound(r.x() * s), qRound(r.y() * s), qRound(r.width() * s), qRound(r.height() * s));
    };
    const QRect firstRow =
        entries->visualItemRect(entries->item(1)).translated(entries->viewport()->mapTo(w, QPoint()));
    // "001 001 001 ": three columns of digits, a space's width apart.
    const auto columns = InkRuns(shot, device(firstRow), qRound(3 * s));
    ASSERT_EQ(columns.size(), 3u);
    const auto words = InkRuns(shot, device(header->geometry()), qRound(3 * s));
    ASSERT_GE(words.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("XYZ"[i]);
        const int centre = (words[i].first + words[i].second) / 2;
        EXPECT_GE(centre, columns[i].first);
        EXPECT_LE(centre, columns[i].second);
    }
}

namespace {

// Selects rows as Ctrl-clicks do: each one added to what is selected.
void CtrlClickRows(QWidget* w, std::initializer_list<int> rows) {
    QListWidget* entries = Item<QListWidget>(w, CEventListDlg::IDC_ENTRIES);
    ASSERT_NE(entries, nullptr);
    for (int row : rows) {
        const QPoint at = entries->visualItemRect(entries->item(row)).center();
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    }
}

bool Enabled(QWidget* w, int id) {
    return Item<QAbstractButton>(w, id)->isEnabled();
}

} // namespace

// Every kind of edit, one after another with several entries selected, then Ctrl+Z all the way
// back: the list is the one first shown, byte for byte, and writing it back leaves the file
// exactly as it was. Ctrl+Shift+Z and the Redo button bring the edits back.
TEST_F(PathList, UndoTakesBackEveryEditAndTheWriteBackGivesTheOriginalFile) {
    testenv::WriteFile(work, "[PathName]\r\nPN=/snd/walk.wav\r\n[A3dRecPos]\r\nREC00=-05 012 060 \r\n"
                             "REC01=1 1 1\r\nREC02=002 002 002 \r\nREC03=030 030 030 \r\n"
                             "REC04=004 004 004 \r\nREC05=-60 060 -60 \r\n");
    const std::string original = testenv::ReadFile(work);
    QWidget* w = Open();
    const std::vector<std::string> first = Entries();
    EXPECT_FALSE(Enabled(w, CEventListDlg::IDC_UNDO));
    EXPECT_FALSE(Enabled(w, CEventListDlg::IDC_REDO));

    std::vector<std::vector<std::string>> seen{first};
    list->m_listEntries.SetCurSel(1);
    Click(w, kDown);
    seen.push_back(Entries());
    CtrlClickRows(w, {4, 5});
    Click(w, CEventListDlg::IDC_REVERSE);
    seen.push_back(Entries());
    WhenOpen("Smooth", [](QWidget* smooth) {
        Item<QLineEdit>(smooth, CSmoothDlg::IDC_WINDOW)->setText("3");
        Click(smooth, IDOK);
    });
    list->m_listEntries.SetCurSel(-1);
    Click(w, CEventListDlg::IDC_SMOOTH);
    seen.push_back(Entries());
    list->m_listEntries.SetCurSel(0);
    CtrlClickRows(w, {3});
    Click(w, kDel);
    seen.push_back(Entries());
    EXPECT_EQ(Entries().size(), 4u);
    EXPECT_EQ(list->m_listEntries.GetCurSel(), 0);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[i - 1]) << "edit " << i << " changed nothing";

    // The keys reach the list as a user types them, in the active window.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QWidget* keys = Item<QListWidget>(w, CEventListDlg::IDC_ENTRIES);
    keys->setFocus();
    for (size_t i = seen.size() - 1; i > 0; --i) {
        QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Entries(), seen[i - 1]) << "undo to " << i - 1;
    }
    EXPECT_FALSE(Enabled(w, CEventListDlg::IDC_UNDO));
    QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier); // nothing left to undo
    EXPECT_EQ(Entries(), first);
    Click(w, CEventListDlg::IDC_WRITEBACK);
    EXPECT_EQ(testenv::ReadFile(work), original);

    QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Entries(), seen[1]);
    for (size_t i = 2; i < seen.size(); ++i) {
        Click(w, CEventListDlg::IDC_REDO);
        EXPECT_EQ(Entries(), seen[i]);
    }
    EXPECT_FALSE(Enabled(w, CEventListDlg::IDC_REDO));
    EXPECT_EQ(testenv::ReadFile(work), original); // only the write-back changes the file
}

TEST_F(PathList, SmoothAsksForAnOddWindowAndCancelChangesNothing) {
    QWidget* w = Open();
    std::vector<std::string> refused;
    WhenOpen("Smooth", [&](QWidget* smooth) {
        EXPECT_TRUE(
            pathedit::IsSmoothWindow(Item<QLineEdit>(smooth, CSmoothDlg::IDC_WINDOW)->text().toInt()));
        for (const char* bad : {"4", "1", "43", "x"}) {
            Item<QLineEdit>(smooth, CSmoothDlg::IDC_WINDOW)->setText(bad);
            Click(smooth, IDOK);
            if (QApplication::activeModalWidget() == smooth)
                refused.push_back(bad);
        }
        Click(smooth, IDCANCEL);
    });
    Click(w, CEventListDlg::IDC_SMOOTH);
    EXPECT_EQ(refused, (std::vector<std::string>{"4", "1", "43", "x"}));
    ASSERT_EQ(prompts.messages.size(), 4u);
    EXPECT_EQ(prompts.messages[0].text, "Please enter an odd number.");
    EXPECT_EQ(prompts.messages[1].text, "Please enter an integer between 3 and 41.");
    EXPECT_EQ(Entries(), Entries({0, 1, 2, 3, 4}));
    EXPECT_FALSE(Enabled(w, CEventListDlg::IDC_UNDO));
}

// The room is told the first selected sample whenever the selection changes, edits included.
TEST_F(PathList, TheSelectedSampleIsToldToTheRoom) {
    std::vector<int> told;
    list = std::make_unique<CEventListDlg>(work);
    list->m_onSelectSample = [&](int row) { told.push_back(row); };
    ASSERT_TRUE(list->Create());
    QWidget* w = list->Widget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    CtrlClickRows(w, {3, 1});
    Click(w, kDel);
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told[0], 3);
    EXPECT_EQ(told[1], 1);
    EXPECT_EQ(told.back(), 1);
    EXPECT_EQ(Entries(), Entries({0, 2, 4}));
}
