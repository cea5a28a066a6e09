#include "EditorTexts.h"

#include "EditValueDlg.h"
#include "EventListDlg.h"
#include "SmoothDlg.h"
#include "ui/wnd.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

struct ItemText {
    int id;
    const char* name; // nullptr: the item's own text names it
    const char* tip;
};

void Describe(CDialog& dlg, const char* context, const ItemText* begin, const ItemText* end) {
    for (const ItemText* t = begin; t != end; ++t) {
        CWnd* item = dlg.GetDlgItem(t->id);
        QWidget* w = item ? ui::WidgetFromHwnd(item->GetSafeHwnd()) : nullptr;
        if (!w)
            continue;
        if (t->name)
            w->setAccessibleName(QCoreApplication::translate(context, t->name));
        w->setToolTip(QCoreApplication::translate(context, t->tip));
    }
}

} // namespace

void DescribeEventList(CDialog& dlg) {
    static const ItemText items[] = {
        {IDOK, nullptr,
         QT_TRANSLATE_NOOP("CEventListDlg", "Close the list (Enter or Escape). Changes not written back are "
                                            "dropped.")},
        {CEventListDlg::IDC_ENTRIES, QT_TRANSLATE_NOOP("CEventListDlg", "Path positions"),
         QT_TRANSLATE_NOOP("CEventListDlg", "The path's positions, X Y Z, one every 50 ms.\n"
                                            "Up and Down select; a double-click edits the entry.")},
        {CEventListDlg::IDC_INSERT, QT_TRANSLATE_NOOP("CEventListDlg", "Insert"),
         QT_TRANSLATE_NOOP("CEventListDlg", "Insert a new position before the selected entry.")},
        {CEventListDlg::IDC_DELETE, QT_TRANSLATE_NOOP("CEventListDlg", "Delete"),
         QT_TRANSLATE_NOOP("CEventListDlg", "Delete the selected entry.")},
        {CEventListDlg::IDC_MOVEUP, QT_TRANSLATE_NOOP("CEventListDlg", "Move up"),
         QT_TRANSLATE_NOOP("CEventListDlg", "Move the selected entry up one place.")},
        {CEventListDlg::IDC_MOVEDOWN, QT_TRANSLATE_NOOP("CEventListDlg", "Move down"),
         QT_TRANSLATE_NOOP("CEventListDlg", "Move the selected entry down one place.")},
        {CEventListDlg::IDC_WRITEBACK, QT_TRANSLATE_NOOP("CEventListDlg", "Write back"),
         QT_TRANSLATE_NOOP("CEventListDlg", "Write the list back into the path, and into the .a3d file "
                                            "last loaded.")},
        {CEventListDlg::IDC_UNDO, nullptr,
         QT_TRANSLATE_NOOP("CEventListDlg", "Undo the last change to the list (Ctrl+Z).")},
        {CEventListDlg::IDC_REDO, nullptr,
         QT_TRANSLATE_NOOP("CEventListDlg", "Redo the change last undone (Ctrl+Shift+Z).")},
        {CEventListDlg::IDC_SMOOTH, nullptr,
         QT_TRANSLATE_NOOP("CEventListDlg", "Smooth X, Y and Z over the selected entries, or over the whole "
                                            "path when none is selected. The first and last stay.")},
        {CEventListDlg::IDC_REVERSE, nullptr,
         QT_TRANSLATE_NOOP("CEventListDlg", "Turn the selected entries, or the whole path when none is "
                                            "selected, backwards.")},
    };
    Describe(dlg, "CEventListDlg", std::begin(items), std::end(items));
}

void DescribeEditValue(CDialog& dlg) {
    static const ItemText items[] = {
        {IDOK, nullptr, QT_TRANSLATE_NOOP("CEditValueDlg", "Take the three values (Enter).")},
        {IDCANCEL, nullptr, QT_TRANSLATE_NOOP("CEditValueDlg", "Leave the entry as it was (Escape).")},
        {CEditValueDlg::IDC_VALUE_X, QT_TRANSLATE_NOOP("CEditValueDlg", "X"),
         QT_TRANSLATE_NOOP("CEditValueDlg", "X, left to right: a whole number from -60 to 60.")},
        {CEditValueDlg::IDC_VALUE_Y, QT_TRANSLATE_NOOP("CEditValueDlg", "Y"),
         QT_TRANSLATE_NOOP("CEditValueDlg", "Y, down to up: a whole number from -60 to 60.")},
        {CEditValueDlg::IDC_VALUE_Z, QT_TRANSLATE_NOOP("CEditValueDlg", "Z"),
         QT_TRANSLATE_NOOP("CEditValueDlg", "Z, near to far: a whole number from -60 to 60.")},
    };
    Describe(dlg, "CEditValueDlg", std::begin(items), std::end(items));
}

void DescribeSmooth(CDialog& dlg) {
    static const ItemText items[] = {
        {IDOK, nullptr, QT_TRANSLATE_NOOP("CSmoothDlg", "Smooth with this window (Enter).")},
        {IDCANCEL, nullptr, QT_TRANSLATE_NOOP("CSmoothDlg", "Leave the path as it is (Escape).")},
        {CSmoothDlg::IDC_WINDOW, QT_TRANSLATE_NOOP("CSmoothDlg", "Window"),
         QT_TRANSLATE_NOOP("CSmoothDlg", "How many samples each position is averaged over: an odd number "
                                         "from 3 to 41.")},
    };
    Describe(dlg, "CSmoothDlg", std::begin(items), std::end(items));
}
