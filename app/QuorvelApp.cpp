#include "app/QuorvelApp.h"

#include "app/OneCopy.h"
#include "app/QuorvelDlg.h"
#include "QuitSignals.h"
#include "win/files.h"

#include <QApplication>
#include <QDialog>

#include <cstdio>

bool CQuorvelApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControls();
    CQuorvelDlg dlg;
    dlg.m_strPendingFile = m_strFile;
    dlg.m_strStartLink = m_strLink;
    dlg.m_nStartLinkSource = m_nLinkSource;
    m_pMainWnd = &dlg;
    QMetaObject::Connection handedOver;
    if (m_pOneCopy) {
        handedOver = QObject::connect(m_pOneCopy, &OneCopy::requested, [&dlg](const QString& file) {
            if (!dlg.GetSafeHwnd())
                return;
            if (file.isEmpty())
                dlg.RaiseWindow();
            else
                dlg.OpenFile(file.toStdString());
        });
    }
    // A signal closes the boxes on top, then the window, without asking: no one is there to answer.
    QuitOnSignals quitOnSignals([&dlg] {
        for (int i = 0; i < 16; ++i) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == dlg.Widget())
                break;
            if (auto* box = qobject_cast<QDialog*>(modal))
                box->reject();
            else
                modal->close();
        }
        dlg.EndDialog(IDCANCEL);
    });
    const intptr_t result = dlg.DoModal();
    QObject::disconnect(handedOver);
    m_pMainWnd = nullptr;
    if (result == -1) {
        m_nExitCode = 1;
        // Without a device the dialog has said so in its own box; the terminal says what to do.
        if (dlg.m_bNoAudio)
            std::fprintf(stderr, "%s\n",
                         qPrintable(QCoreApplication::translate(
                             "CQuorvelApp",
                             "quorvel: no sound device could be opened; check the sound settings, "
                             "or start with ALSOFT_DRIVERS=null for a silent device (see the README).")));
    } else if (!dlg.PathIsUnsaved()) {
        // Nothing of it is unsaved: the next start has nothing to recover.
        win::DeleteFile(dlg.WorkFilePath());
    }
    // The dialog has ended: returning false ends the program instead of starting a message loop.
    return false;
}
