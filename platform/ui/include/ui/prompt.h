#pragma once
// Every message box, file dialog, popup menu and nested modal run goes through one service,
// so tests can script the answers and read what was shown (ui/testing.h).

#include "ole/com.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWnd;
class CMenu;

constexpr UINT MB_OK = 0x0, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
               MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40;
constexpr DWORD OFN_HIDEREADONLY = 0x4, OFN_OVERWRITEPROMPT = 0x2, OFN_FILEMUSTEXIST = 0x1000;

namespace ui {

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    UINT type = MB_OK;
    HWND owner = nullptr;
};
struct FileDialogRequest {
    bool open = true;
    std::string filter; // "Wave files (*.wav) |*.wav|"
    DWORD flags = 0;
    std::string defaultExt;
    std::string initialName;
    HWND owner = nullptr;
};
struct MenuRequest {
    const CMenu* menu = nullptr;
    UINT flags = 0;
    QPoint screenPos;
    HWND owner = nullptr;
};

// A box with a progress bar and Cancel, open while work goes on elsewhere.
struct ProgressRequest {
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    // Asked about every 30 ms inside the box's loop: the percent done, or a negative value once
    // the work has ended (the box then closes).
    std::function<int()> poll;
};

struct ModalRequest {
    int templateId = 0;
    HWND window = nullptr; // created and initialised, not yet shown
};

class PromptService {
public:
    virtual ~PromptService() = default;
    virtual int MessageBox(const MessageBoxRequest& r) = 0;                     // IDOK / IDYES / IDNO
    virtual bool FileDialog(const FileDialogRequest& r, std::string& path) = 0; // false: cancelled
    virtual UINT TrackMenu(const MenuRequest& r) = 0;                           // 0: nothing chosen
    // The modal run of a created dialog: `run` is the dialog's own loop and returns its result.
    virtual intptr_t RunModal(const ModalRequest& r, const std::function<intptr_t()>& run) {
        (void)r;
        return run();
    }
    // Runs the box until the work ends (true) or the user cancels (false); the thread's other
    // windows and timers are served meanwhile. The default shows nothing and waits for the end.
    virtual bool RunProgress(const ProgressRequest& r);
};

PromptService& Prompts();
// Installs a service (tests); nullptr restores the real Qt one. Not owned.
void SetPromptService(PromptService* service);
// The program file's base name: the application title when none was given.
std::string ProgramBaseName();

} // namespace ui

// The application's message box: caption the application title, owner the main window.
int AfxMessageBox(const std::string& text, UINT type = MB_OK);
// A message box with explicit owner and caption (MessageBoxA).
int MessageBoxA(HWND owner, const std::string& text, const std::string& caption, UINT type);
HWND GetForegroundWindow();

class CFileDialog {
public:
    CFileDialog(bool open, const char* defExt = nullptr, const char* fileName = nullptr, DWORD flags = 0,
                const char* filter = nullptr, CWnd* parent = nullptr);
    intptr_t DoModal(); // IDOK or IDCANCEL
    std::string GetPathName() const { return m_path; }

private:
    ui::FileDialogRequest m_req;
    std::string m_path;
};
