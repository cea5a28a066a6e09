#pragma once

#include "ui/wnd.h"

// The application object: runs the main dialog modally, then ends the program.
class CQuorvelApp : public CWinApp {
public:
    CQuorvelApp() : CWinApp(nullptr) {}
    bool InitInstance() override;
};
