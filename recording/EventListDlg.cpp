#include "EventListDlg.h"

#include "EditValueDlg.h"
#include "EditorTexts.h"
#include "Leftovers.h"
#include "SmoothDlg.h"
#include "recording/WorkFile.h"
#include "win/files.h"
#include "win/profile.h"

#include "ui/prompt.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <vector>

void CEventListDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ENTRIES, m_listEntries);
    DDX_Text(pDX, IDC_A3DFILE, m_strA3dFile);
}

namespace {
// The header over the list names its three columns, "X    Y    Z    (50ms Align)": the dialog
// font's stand-in spaces words narrower than the original, so the header's word spacing is
// widened until "X" and its four spaces take as much room as one column of the list ("000 "),
// and the header gets the width of its one line (it would wrap and lose its end).
void AlignHeaderOverColumns(QWidget* dialog) {
    if (!dialog)
        return;
    for (QLabel* header : dialog->findChildren<QLabel*>()) {
        const QString text = header->text();
        if (!text.startsWith("X ") || text.size() < 5)
            continue;
        // Both show the dialog's font.
        QFont font = dialog->font();
        const qreal column = QFontMetricsF(font).horizontalAdvance("000 ");
        // How much word spacing adds to a run of spaces is the layout's business: measure it.
        for (int i = 0; i < 3; ++i) {
            const qreal lead = QFontMetricsF(font).horizontalAdvance(text.left(5));
            font.setWordSpacing(std::max<qreal>(0.0, font.wordSpacing() + (column - lead)));
        }
        header->setFont(font);
        header->setWordWrap(false);
        const int width = QFontMetrics(font).horizontalAdvance(text) + 2;
        header->resize(std::min(std::max(header->width(), width), dialog->width() - header->x()),
                       header->height());
    }
}
} // namespace

bool CEventListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AlignHeaderOverColumns(Widget());
    DescribeEventList(*this);
    m_listEntries.ResetContent();
    // One look at the file for the whole path, and one insertion into the list.
    PathFile path;
    ReadPathFile(m_strWorkFile, path);
    if (!path.values.empty())
        m_listEntries.AddStrings(path.values);
    PrepareEditing();
    return true;
}

bool CEventListDlg::OnCmdMsg(UINT id, UINT code) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_DELETE:
            OnDeleteEntry();
            return true;
        case IDC_MOVEDOWN:
            OnMoveDown();
            return true;
        case IDC_MOVEUP:
            OnMoveUp();
            return true;
        case IDC_INSERT:
            OnInsertEntry();
            return true;
        case IDC_WRITEBACK:
            OnWriteBack();
            return true;
        case IDC_UNDO:
            OnUndo();
            return true;
        case IDC_REDO:
            OnRedo();
            return true;
        case IDC_SMOOTH:
            OnSmooth();
            return true;
        case IDC_REVERSE:
            OnReverse();
            return true;
        }
    }
    if (id == IDC_ENTRIES && code == LBN_DBLCLK) {
        OnDblclkEntry();
        return true;
    }
    return CDialog::OnCmdMsg(id, code);
}

void CEventListDlg::OnInsertEntry() {
    if (m_listEntries.GetCurSel() == LB_ERR)
        return;
    CEditValueDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    // Timers may have run inside the value dialog; the selection is taken again.
    const pathedit::Rows rows = SelectedRows();
    if (rows.empty())
        return;
    Edit(pathedit::InsertBefore(Entries(), rows.front(), FormatSample(dlg.m_nX, dlg.m_nY, dlg.m_nZ)));
}

void CEventListDlg::OnDeleteEntry() {
    Edit(pathedit::DeleteRows(Entries(), SelectedRows()));
}

void CEventListDlg::OnMoveUp() {
    const pathedit::Rows rows = SelectedRows();
    if (!rows.empty())
        Edit(pathedit::Move(Entries(), rows.front(), -1));
}

void CEventListDlg::OnMoveDown() {
    const pathedit::Rows rows = SelectedRows();
    if (!rows.empty())
        Edit(pathedit::Move(Entries(), rows.front(), +1));
}

void CEventListDlg::OnDblclkEntry() {
    const int s = m_listEntries.GetCurSel();
    if (s == LB_ERR)
        return;
    CString text;
    m_listEntries.GetText(s, text);
    const PathSample sample = ParseSample(text);
    CEditValueDlg dlg;
    dlg.m_nX = sample.x;
    dlg.m_nY = sample.y;
    dlg.m_nZ = sample.z;
    // The entry stays in the list until OK replaces it: Cancel leaves the list as it was.
    if (dlg.DoModal() != IDOK)
        return;
    Edit(pathedit::ReplaceAt(Entries(), s, FormatSample(dlg.m_nX, dlg.m_nY, dlg.m_nZ)));
}

void CEventListDlg::OnSmooth() {
    if (m_listEntries.GetCount() < 3)
        return;
    // The last window chosen is offered again while the program runs.
    static int s_window = 5;
    CSmoothDlg dlg;
    dlg.m_nWindow = s_window;
    if (dlg.DoModal() != IDOK)
        return;
    s_window = dlg.m_nWindow;
    Edit(pathedit::SmoothRows(Entries(), SelectedRows(), dlg.m_nWindow));
}

void CEventListDlg::OnReverse() {
    Edit(pathedit::ReverseRows(Entries(), SelectedRows()));
}

void CEventListDlg::OnWriteBack() {
    {
        // Every key below changes the cached path; the file is replaced once, at the end, so it
        // holds the old path or the new one whole.
        win::ProfileBatch batch(m_strWorkFile);
        const int n = m_listEntries.GetCount();
        for (int i = 0; i < n; ++i) {
            CString text;
            m_listEntries.GetText(i, text);
            WriteSample(m_strWorkFile, i, text);
        }
        // What is left of a longer path, up to its first gap.
        for (int i = n; !ReadSample(m_strWorkFile, i).empty(); ++i) {
            if (!RemoveSample(m_strWorkFile, i))
                break;
        }
        batch.Commit();
    }
    // The copy takes the file as it now stands on disk.
    if (!m_strA3dFile.IsEmpty()) {
        leftovers::NoteWriteFolder(std::filesystem::path(m_strWorkFile).parent_path().string(), m_strA3dFile);
        win::CopyFile(m_strWorkFile, m_strA3dFile, false);
    }
    if (m_onWrittenBack)
        m_onWrittenBack();
}

bool CEventListDlg::HasUnwrittenEdits() {
    if (!m_listEntries.GetSafeHwnd())
        return false;
    win::ProfileBatch batch(m_strWorkFile);
    const int n = m_listEntries.GetCount();
    for (int i = 0; i < n; ++i) {
        CString text;
        m_listEntries.GetText(i, text);
        if (ReadSample(m_strWorkFile, i) != static_cast<const std::string&>(text))
            return true;
    }
    return !ReadSample(m_strWorkFile, n).empty();
}

bool CEventListDlg::MayLeave() {
    if (!HasUnwrittenEdits())
        return true;
    const int answer =
        AfxMessageBox(QCoreApplication::translate("CEventListDlg", "Write the changes back?").toStdString(),
                      MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES)
        OnWriteBack();
    return answer == IDYES || answer == IDNO;
}

void CEventListDlg::OnOK() {
    if (MayLeave())
        CDialog::OnOK();
}

void CEventListDlg::OnCancel() {
    if (MayLeave())
        CDialog::OnCancel();
}
