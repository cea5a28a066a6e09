#pragma once
// The path list editor: the samples of the work file one per line, edited in place and written
// back to the work file (and to the .a3d file last loaded, when there is one).

#include "ui/wnd.h"

#include <string>

class CEventListDlg : public CDialog {
public:
    static constexpr int IDD = 134;
    static constexpr int IDC_ENTRIES = 1023, IDC_A3DFILE = 1026;
    static constexpr int IDC_INSERT = 1006, IDC_DELETE = 1007, IDC_MOVEUP = 1008, IDC_MOVEDOWN = 1009,
                         IDC_WRITEBACK = 1010;

    // workFile: the work file the list is read from and written back to.
    explicit CEventListDlg(std::string workFile, CWnd* parent = nullptr)
        : CDialog(IDD, parent), m_strWorkFile(std::move(workFile)) {}

    CListBox m_listEntries;
    CString m_strA3dFile;

    // Command handlers (public so tests can drive them as the buttons do).
    void OnDeleteEntry();
    void OnMoveDown();
    void OnMoveUp();
    void OnInsertEntry();
    void OnWriteBack();
    void OnDblclkEntry();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCmdMsg(UINT id, UINT code) override;
    // EXIT, Escape and the close box: edits not written back are asked about first.
    void OnOK() override;
    void OnCancel() override;

private:
    bool HasUnwrittenEdits();
    bool MayLeave();
    std::string m_strWorkFile;
};
