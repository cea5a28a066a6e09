#include "EditValueDlg.h"

#include "EditorTexts.h"
#include "stage/Space.h"

void CEditValueDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_VALUE_X, m_nX);
    DDV_MinMaxInt(pDX, m_nX, ROOM_MIN, ROOM_MAX);
    DDX_Text(pDX, IDC_VALUE_Y, m_nY);
    DDV_MinMaxInt(pDX, m_nY, ROOM_MIN, ROOM_MAX);
    DDX_Text(pDX, IDC_VALUE_Z, m_nZ);
    DDV_MinMaxInt(pDX, m_nZ, ROOM_MIN, ROOM_MAX);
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
