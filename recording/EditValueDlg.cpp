#include "EditValueDlg.h"

#include "EditorTexts.h"

void CEditValueDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_VALUE_X, m_nX);
    DDV_MinMaxInt(pDX, m_nX, -60, 60);
    DDX_Text(pDX, IDC_VALUE_Y, m_nY);
    DDV_MinMaxInt(pDX, m_nY, -60, 60);
    DDX_Text(pDX, IDC_VALUE_Z, m_nZ);
    DDV_MinMaxInt(pDX, m_nZ, -60, 60);
}

bool CEditValueDlg::OnInitDialog() {
    const bool result = CDialog::OnInitDialog();
    DescribeEditValue(*this);
    return result;
}

bool CEditValueDlg::OnCmdMsg(UINT id, UINT code) {
    if (code == EN_CHANGE && (id == IDC_VALUE_X || id == IDC_VALUE_Y || id == IDC_VALUE_Z)) {
        OnChangeValue();
        return true;
    }
    return CDialog::OnCmdMsg(id, code);
}
