// Data exchange between dialog members and items, with the framework's refusal messages.

#include "dialog_p.h"
#include "ui/prompt.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

QWidget* Item(CDataExchange* pDX, int id) {
    CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
    return item ? ui::WidgetFromHwnd(item->GetSafeHwnd()) : nullptr;
}

// A decimal integer with optional sign, blanks around it allowed; nothing else, and in range.
bool ParseInt(const std::string& text, int& value) {
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t')
        ++s;
    if (*s == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return false;
    value = static_cast<int>(v);
    return true;
}

void Refuse(CDataExchange* pDX, const std::string& message) {
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

} // namespace

HWND CDataExchange::PrepareCtrl(int id) {
    m_lastCtrl = id;
    CWnd* item = m_pDlgWnd->GetDlgItem(id);
    return item ? item->GetSafeHwnd() : nullptr;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    return PrepareCtrl(id);
}

void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_lastCtrl) {
        if (CWnd* item = m_pDlgWnd->GetDlgItem(m_lastCtrl)) {
            item->SetFocus();
            if (auto* e = qobject_cast<QLineEdit*>(ui::WidgetFromHwnd(item->GetSafeHwnd())))
                e->selectAll();
        }
    }
    throw ui::detail::ExchangeFailed{};
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& wnd) {
    // Bound once; later exchanges keep the binding.
    if (wnd.GetSafeHwnd())
        return;
    HWND h = pDX->PrepareCtrl(id);
    if (!h)
        return;
    if (CWnd* temporary = ui::detail::PermanentWnd(h); temporary && temporary != &wnd)
        return;
    wnd.Attach(h);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
    HWND h = pDX->PrepareEditCtrl(id);
    CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
    if (!h || !item)
        return;
    if (pDX->m_bSaveAndValidate)
        value = item->GetWindowText();
    else
        item->SetWindowText(value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
    HWND h = pDX->PrepareEditCtrl(id);
    CWnd* item = pDX->m_pDlgWnd->GetDlgItem(id);
    if (!h || !item)
        return;
    if (!pDX->m_bSaveAndValidate) {
        item->SetWindowText(std::to_string(value));
        return;
    }
    int parsed = 0;
    if (!ParseInt(item->GetWindowText(), parsed))
        Refuse(pDX, QCoreApplication::translate("CDataExchange", "Please enter an integer.").toStdString());
    value = parsed;
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int min, int max) {
    if (!pDX->m_bSaveAndValidate || (value >= min && value <= max))
        return;
    Refuse(pDX, QCoreApplication::translate("CDataExchange", "Please enter an integer between %1 and %2.")
                    .arg(min)
                    .arg(max)
                    .toStdString());
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int count) {
    if (!pDX->m_bSaveAndValidate) {
        if (auto* e = qobject_cast<QLineEdit*>(Item(pDX, pDX->m_lastCtrl)))
            e->setMaxLength(count);
        return;
    }
    if (QString::fromStdString(value).size() <= count)
        return;
    char text[96];
    std::snprintf(text, sizeof(text), "Enter no more than %d characters.", count);
    Refuse(pDX, text);
}

void DDX_CBString(CDataExchange* pDX, int id, CString& value) {
    pDX->PrepareCtrl(id);
    auto* combo = qobject_cast<QComboBox*>(Item(pDX, id));
    if (!combo)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = combo->currentText().toStdString();
        return;
    }
    const QString text = QString::fromStdString(value);
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(combo->findText(text, Qt::MatchStartsWith));
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    pDX->PrepareCtrl(id);
    auto* b = qobject_cast<QAbstractButton*>(Item(pDX, id));
    if (!b)
        return;
    if (pDX->m_bSaveAndValidate)
        value = b->isChecked() ? 1 : 0;
    else
        b->setChecked(value != 0);
}

void DDX_Radio(CDataExchange* pDX, int firstId, int& value) {
    pDX->PrepareCtrl(firstId);
    // The group runs from firstId through the radios that follow it in template order.
    const auto& tmpl = CDialogHost::D(pDX->m_pDlgWnd).tmpl;
    if (!tmpl)
        return;
    std::vector<int> ids;
    bool inGroup = false;
    for (const ui::DialogItem& item : tmpl->items) {
        if (item.id == firstId && item.kind == "radio")
            inGroup = true;
        else if (inGroup && (item.kind != "radio" || item.HasStyle("group")))
            break;
        if (inGroup)
            ids.push_back(item.id);
    }
    if (pDX->m_bSaveAndValidate)
        value = -1;
    for (size_t i = 0; i < ids.size(); ++i) {
        auto* b = qobject_cast<QAbstractButton*>(Item(pDX, ids[i]));
        if (!b)
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (b->isChecked())
                value = static_cast<int>(i);
        } else {
            b->setChecked(static_cast<int>(i) == value);
        }
    }
}
