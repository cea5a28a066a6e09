/*
 * Checks the exchange between a dialog's members and its items: members shown on creation, typed
 * text read back, and input that is refused. One DoDataExchange serves both directions, and the
 * tests start it through Create, UpdateData or Enter in a modal run. The order of its calls
 * matters, because a refusal ends the exchange there and leaves the later members as they were.
 */
#include "test_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

class CValueDlg : public CDialog {
public:
    CValueDlg() : CDialog(202) {}
    int m_nX = 0;
    CString m_strName;
    int m_nChoice = 1;
    CWnd m_ctlX;
    int exchanges = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        ++exchanges;
        DDX_Control(pDX, 1001, m_ctlX);
        DDX_Text(pDX, 1001, m_nX);
        // Each check follows the exchange of its own field, because it tests the value just read
        // and a refusal puts the focus back on that field.
        DDV_MinMaxInt(pDX, m_nX, -60, 60);
        DDX_Text(pDX, 1002, m_strName);
        DDV_MaxChars(pDX, m_strName, 5);
        // 1003 is the first button of the group and the member counts from 0, so the initial 1
        // checks item 1004.
        DDX_Radio(pDX, 1003, m_nChoice);
    }
};

QLineEdit* Edit(CDialog& dlg, int id) {
    return qobject_cast<QLineEdit*>(ui::WidgetFromHwnd(dlg.GetDlgItem(id)->GetSafeHwnd()));
}

} // namespace

TEST_F(DialogTest, InitialisationShowsTheMembersInTheItems) {
    CValueDlg dlg;
    dlg.m_nX = -7;
    dlg.m_strName = "pad";
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(Edit(dlg, 1001)->text(), "-7");
    EXPECT_EQ(Edit(dlg, 1002)->text(), "pad");
    auto* second = qobject_cast<QRadioButton*>(ui::WidgetFromHwnd(dlg.GetDlgItem(1004)->GetSafeHwnd()));
    EXPECT_TRUE(second->isChecked());
    const HWND bound = dlg.m_ctlX.GetSafeHwnd();
    EXPECT_EQ(bound, dlg.GetDlgItem(1001)->GetSafeHwnd());
    // This runs DDX_Control a second time on a member that is already bound.
    EXPECT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.m_ctlX.GetSafeHwnd(), bound); // bound once
    dlg.DestroyWindow();
}

TEST_F(DialogTest, ARefusedFieldKeepsTheDialogOpenWithTheFrameworksMessage) {
    // 99999999999 does not fit an int and is refused as no integer, while 70 parses and fails only
    // the range. Both ends of the range are accepted, and so are blanks around the number.
    struct Case {
        const char* x;
        const char* name;
        const char* message; // nullptr: accepted
        int focus;
    } cases[] = {
        {"abc", "a", "Please enter an integer.", 1001},
        {"", "a", "Please enter an integer.", 1001},
        {"12x", "a", "Please enter an integer.", 1001},
        {"99999999999", "a", "Please enter an integer.", 1001},
        {"70", "a", "Please enter an integer between -60 and 60.", 1001},
        {"-61", "a", "Please enter an integer between -60 and 60.", 1001},
        {" -60 ", "abcde", nullptr, 0},
        {"60", "", nullptr, 0},
    };
    for (const Case& c : cases) {
        prompts.messages.clear();
        CValueDlg dlg;
        dlg.m_nX = 1;
        bool open = false;
        QWidget* focus = nullptr;
        QWidget* expectedFocus = nullptr;
        const intptr_t result = RunModal(dlg, [&] {
            // The items exist only during the modal run, so the expected widget is looked up here
            // and only its address is compared afterwards.
            if (c.focus)
                expectedFocus = ui::WidgetFromHwnd(dlg.GetDlgItem(c.focus)->GetSafeHwnd());
            Edit(dlg, 1001)->setText(c.x);
            Edit(dlg, 1002)->setText(c.name);
            // Enter in the field: the edit passes it on to the dialog.
            Edit(dlg, 1001)->setFocus();
            QTest::keyClick(Edit(dlg, 1001), Qt::Key_Return);
            open = dlg.Widget()->isVisible();
            focus = dlg.Widget()->focusWidget();
            // A refused Enter leaves the run going, so it has to be ended from here; -5 is neither
            // IDOK nor IDCANCEL and shows which way it ended.
            if (open)
                dlg.EndDialog(-5);
        });
        if (c.message) {
            EXPECT_TRUE(open) << c.x;
            EXPECT_EQ(result, -5) << c.x;
            ASSERT_EQ(prompts.messages.size(), 1u) << c.x;
            EXPECT_EQ(prompts.messages[0].text, c.message);
            EXPECT_EQ(focus, expectedFocus) << c.x;
        } else {
            EXPECT_EQ(result, IDOK) << c.x;
            EXPECT_TRUE(prompts.messages.empty()) << c.x;
            EXPECT_EQ(dlg.m_nX, std::stoi(c.x)) << c.x;
            EXPECT_EQ(dlg.m_strName, c.name) << c.x;
        }
    }
}

TEST_F(DialogTest, ARefusalStopsTheExchangeAtTheFailingField) {
    CValueDlg dlg;
    ASSERT_TRUE(dlg.Create());
    Edit(dlg, 1001)->setText("70");
    // A name the length check would accept, so the member can stay empty only because the exchange
    // stopped earlier.
    Edit(dlg, 1002)->setText("new");
    EXPECT_FALSE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_nX, 70);      // read, then refused by the range check
    EXPECT_EQ(dlg.m_strName, ""); // never reached
    // The length limit holds the user to what the check would accept.
    Edit(dlg, 1002)->clear();
    // The limit dates from the exchange at creation, as the refused one above never got to this
    // field.
    QTest::keyClicks(Edit(dlg, 1002), "toolong");
    EXPECT_EQ(Edit(dlg, 1002)->text(), "toolo");
    dlg.DestroyWindow();
}

TEST_F(DialogTest, ComboBoxExchangesItsEditText) {
    struct CSizeDlg : CDialog {
        CSizeDlg() : CDialog(200) {}
        CString m_strSize = "MIDDLE";
        void DoDataExchange(CDataExchange* pDX) override { DDX_CBString(pDX, 403, m_strSize); }
    } dlg;
    ASSERT_TRUE(dlg.Create());
    auto* combo = qobject_cast<QComboBox*>(ui::WidgetFromHwnd(dlg.GetDlgItem(403)->GetSafeHwnd()));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->currentText(), "MIDDLE");
    // Sets the text without choosing a list entry, as typing does, so the value read back has to
    // come from the edit part.
    combo->setEditText("HUGE");
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_strSize, "HUGE");
    dlg.DestroyWindow();
}
