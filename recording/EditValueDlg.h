#pragma once
// The value dialog of the path list: one position's X, Y and Z, each from -60 to 60.

#include "ui/wnd.h"

class CEditValueDlg : public CDialog {
public:
    static constexpr int IDD = 135;
    static constexpr int IDC_VALUE_X = 1025, IDC_VALUE_Y = 1026, IDC_VALUE_Z = 1027;

    explicit CEditValueDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

    int m_nX = 0;
    int m_nY = 0;
    int m_nZ = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCmdMsg(UINT id, UINT code) override;
    void OnChangeValue() {}
};
