// The path list's edits on the list box: every edit is kept for Undo and Redo, several entries
// may be selected, and the room is told which entry is selected.

#include "EventListDlg.h"

#include <QItemSelection>
#include <QKeySequence>
#include <QListWidget>
#include <QShortcut>
#include <QSignalBlocker>

namespace {

QListWidget* ListWidget(const CListBox& list) {
    return qobject_cast<QListWidget*>(ui::WidgetFromHwnd(list.GetSafeHwnd()));
}

// Beyond this many entries an edit rebuilds the list in one step: taking items out of the
// middle one by one costs the whole list each time.
constexpr size_t kRebuildAbove = 256;

} // namespace

pathedit::Entries CEventListDlg::Entries() const {
    pathedit::Entries out;
    if (QListWidget* l = ListWidget(m_listEntries)) {
        out.reserve(size_t(l->count()));
        for (int i = 0; i < l->count(); ++i)
            out.push_back(l->item(i)->text().toStdString());
    }
    return out;
}

pathedit::Rows CEventListDlg::SelectedRows() const {
    pathedit::Rows rows;
    if (QListWidget* l = ListWidget(m_listEntries)) {
        for (const QModelIndex& i : l->selectionModel()->selectedRows())
            rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
    }
    return rows;
}

void CEventListDlg::SelectRows(const pathedit::Rows& rows) {
    QListWidget* l = ListWidget(m_listEntries);
    if (!l)
        return;
    QItemSelection selection;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1)
            ++j;
        selection.select(l->model()->index(rows[i], 0), l->model()->index(rows[j - 1], 0));
        i = j;
    }
    l->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.empty()) {
        const QModelIndex first = l->model()->index(rows.front(), 0);
        l->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        l->scrollTo(first);
    }
}

void CEventListDlg::Apply(const pathedit::ListEdit& e, bool redo) {
    QListWidget* l = ListWidget(m_listEntries);
    if (!l)
        return;
    const pathedit::Entries& out = redo ? e.before : e.after;
    const pathedit::Entries& in = redo ? e.after : e.before;
    {
        // One selection change is told at the end, not one per entry.
        const QSignalBlocker quiet(l->selectionModel());
        if (out.size() == in.size()) {
            for (size_t i = 0; i < in.size(); ++i)
                if (out[i] != in[i])
                    l->item(e.at + int(i))->setText(QString::fromStdString(in[i]));
        } else if (out.size() + in.size() <= kRebuildAbove) {
            for (size_t i = 0; i < out.size(); ++i)
                delete l->takeItem(e.at);
            for (size_t i = 0; i < in.size(); ++i)
                l->insertItem(e.at + int(i), QString::fromStdString(in[i]));
        } else {
            pathedit::Entries all = Entries();
            if (redo)
                pathedit::Redo(all, e);
            else
                pathedit::Undo(all, e);
            QStringList texts;
            texts.reserve(qsizetype(all.size()));
            for (const std::string& t : all)
                texts.push_back(QString::fromStdString(t));
            l->clear();
            l->addItems(texts);
        }
        SelectRows(redo ? e.selAfter : e.selBefore);
    }
    SelectionChanged();
}

void CEventListDlg::Edit(pathedit::ListEdit e) {
    if (!e.Changes())
        return;
    Apply(e, true);
    m_history.Push(std::move(e));
    UpdateUndoButtons();
}

void CEventListDlg::OnUndo() {
    if (const pathedit::ListEdit* e = m_history.Undo())
        Apply(*e, false);
    UpdateUndoButtons();
}

void CEventListDlg::OnRedo() {
    if (const pathedit::ListEdit* e = m_history.Redo())
        Apply(*e, true);
    UpdateUndoButtons();
}

void CEventListDlg::UpdateUndoButtons() {
    if (CWnd* undo = GetDlgItem(IDC_UNDO))
        undo->EnableWindow(m_history.CanUndo());
    if (CWnd* redo = GetDlgItem(IDC_REDO))
        redo->EnableWindow(m_history.CanRedo());
}

void CEventListDlg::SelectionChanged() {
    if (!m_onSelectSample)
        return;
    const pathedit::Rows rows = SelectedRows();
    m_onSelectSample(rows.empty() ? -1 : rows.front());
}

void CEventListDlg::PrepareEditing() {
    QListWidget* l = ListWidget(m_listEntries);
    QWidget* w = Widget();
    if (!l || !w)
        return;
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QObject::connect(l, &QListWidget::itemSelectionChanged, w, [this] { SelectionChanged(); });
    const auto bind = [w](QKeySequence keys, std::function<void()> run) {
        auto* s = new QShortcut(keys, w);
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, w, std::move(run));
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { OnUndo(); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { OnRedo(); });
    UpdateUndoButtons();
}
