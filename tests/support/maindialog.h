#pragma once
// The main dialog as the program makes it, for the tests of the whole dialog and the in-process
// benchmarks: the control libraries the build made, registered in this process's registry; the
// window from the dialog's template with those controls on it; the prompts scripted; and the
// window's end, which takes the scene and the sound with it.

#include "app/QuorvelDlg.h"
#include "ui/testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace maindialog {

// Registers the built control libraries (panelctl, zarnbutton) in this process's registry and
// makes one of each class the dialog hosts: "" when every one can be made, else why not, for then
// nothing the dialog shows is what users see. The libraries stay loaded: their controls live on.
std::string HostTheRealControls();

// Creates the dialog's window from its template, its first paint setting up its own view as a
// fresh program's does; false when the creation failed.
bool Open(CQuorvelDlg& dlg);

// Ends the dialog's window, if it has one; the scene and the sound go with it.
void Close(CQuorvelDlg& dlg);

// A test of the whole main dialog: the controls hosted and the prompts scripted for each test,
// and the window ended with the test.
class Fixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The controls the dialog hosts: the real ones, unless a fixture serves its own.
    virtual void HostControls();
    // Makes the dialog (unless the test made it, to set it up first) and creates its window;
    // false when the creation failed, the dialog staying for the test to look at.
    bool OpenDialog();
    // Ends the window, then the dialog.
    void CloseDialog();

    ui::ScriptedPrompts m_prompts;
    std::unique_ptr<CQuorvelDlg> m_dlg;
};

// Runs `action` once the next modal window is up, so a nested modal run can be answered. One the
// action failed to end is closed after a while, so the test fails and does not hang.
void WhenModalOpens(std::function<void(QWidget*)> action);

} // namespace maindialog
