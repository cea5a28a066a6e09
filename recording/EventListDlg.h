#pragma once
// The path list editor: the samples of the work file one per line, edited in place and written
// back to the work file (and to the .a3d file last loaded, when there is one).

#include "recording/PathEdit.h"
#include "ui/wnd.h"

#include <functional>
#include <string>

class CEventListDlg : public CDialog {
public:
    static constexpr int IDD = 134;
    static constexpr int IDC_ENTRIES = 1023, IDC_A3DFILE = 1026;
    static constexpr int IDC_INSERT = 1006, IDC_DELETE = 1007, IDC_MOVEUP = 1008, IDC_MOVEDOWN = 1009,
                         IDC_WRITEBACK = 1010;
    static constexpr int IDC_UNDO = 1030, IDC_REDO = 1031, IDC_SMOOTH = 1032, IDC_REVERSE = 1033;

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
    void OnUndo();
    void OnRedo();
    void OnSmooth();
    void OnReverse();

    // Told the first selected entry (-1: none) whenever the selection changes, so the room can
    // show where that sample lies.
    std::function<void(int)> m_onSelectSample;
    // Told after the list was written back into the work file.
    std::function<void()> m_onWrittenBack;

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
    // The list's entries and its selection (rows, ascending) as plain data.
    pathedit::Entries Entries() const;
    pathedit::Rows SelectedRows() const;
    // Makes an edit on the list and keeps it for Undo; `redo` false takes it back.
    void Apply(const pathedit::ListEdit& e, bool redo);
    void Edit(pathedit::ListEdit e);
    void SelectRows(const pathedit::Rows& rows);
    // Several entries may be selected; Ctrl+Z and Ctrl+Shift+Z undo and redo.
    void PrepareEditing();
    void UpdateUndoButtons();
    void SelectionChanged();

    std::string m_strWorkFile;
    pathedit::History m_history;
};
