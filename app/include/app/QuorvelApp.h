#pragma once

#include "ui/wnd.h"

#include <string>

class OneCopy;

// The application object: runs the main dialog modally, then ends the program.
class CQuorvelApp : public CWinApp {
public:
    CQuorvelApp() : CWinApp(nullptr) {}
    bool InitInstance() override;
    int ExitInstance() override { return m_nExitCode; }

    // Set by main before Run: the command line's FILE (absolute) and the claim on the state
    // folder that later starts hand their files to.
    std::string m_strFile;
    OneCopy* m_pOneCopy = nullptr;
    // The command line's --link HOST:PORT (checked) and --link-source ID (0: a new source).
    std::string m_strLink;
    int m_nLinkSource = 0;
    // 1 when the dialog could not start (no sound device, no 3-D view).
    int m_nExitCode = 0;
};
