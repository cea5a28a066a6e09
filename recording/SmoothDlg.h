#pragma once
// The smoothing window of the path list: an odd number of samples from 3 to 41.

#include "ui/wnd.h"

class CSmoothDlg : public CDialog {
public:
    static constexpr int IDD = 160;
    static constexpr int IDC_WINDOW = 1001;

    explicit CSmoothDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

    int m_nWindow = 5;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
