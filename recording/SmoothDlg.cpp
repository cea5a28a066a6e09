/*
 * Asks for the smoothing window and takes it only when it lies in the allowed range and is odd.
 */
#include "SmoothDlg.h"

#include "EditorTexts.h"
#include "recording/PathEdit.h"
#include "ui/prompt.h"

#include <QCoreApplication>

void CSmoothDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WINDOW, m_nWindow);
    DDV_MinMaxInt(pDX, m_nWindow, pathedit::SMOOTH_MIN, pathedit::SMOOTH_MAX);
    // An even window has no middle sample to centre on.
    if (pDX->m_bSaveAndValidate && !pathedit::IsSmoothWindow(m_nWindow)) {
        AfxMessageBox(QCoreApplication::translate("CSmoothDlg", "Please enter an odd number.").toStdString(),
                      MB_OK | MB_ICONEXCLAMATION);
        // Fails the exchange once the message is closed, so an even number such as 4 is not
        // accepted.
        pDX->Fail();
    }
}

bool CSmoothDlg::OnInitDialog() {
    const bool result = CDialog::OnInitDialog();
    DescribeSmooth(*this);
    return result;
}
