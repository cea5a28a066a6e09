#include "app/QuorvelApp.h"

#include "app/QuorvelDlg.h"

bool CQuorvelApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControls();
    CQuorvelDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The dialog has ended: returning false ends the program instead of starting a message loop.
    return false;
}
