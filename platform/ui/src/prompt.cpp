#include "ui/prompt.h"
#include "ui/wnd.h"

#include "focusreturn.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace ui {
namespace {

QWidget* Owner(HWND h) {
    if (QWidget* w = WidgetFromHwnd(h))
        return w->window();
    return QApplication::activeWindow();
}

// "Wave files (*.wav) |*.wav|" holds description|pattern| pairs; Qt wants "Wave files (*.wav)".
QStringList NameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(';', ' ');
        if (patterns.isEmpty())
            continue;
        if (!description.endsWith("(" + patterns + ")"))
            description += " (" + patterns + ")";
        out << description.trimmed();
    }
    return out;
}

// A text taller than the screen leaves it: such a text scrolls inside the box instead, which
// then takes at most three quarters of the screen's height.
void FitOnScreen(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!label || !box.layout() || !screen)
        return;
    const QRect room = screen->availableGeometry();
    const int width = std::min(label->sizeHint().width(), room.width() * 3 / 4);
    const int height = label->heightForWidth(width);
    const int limit = room.height() * 3 / 4;
    if (height <= limit - box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize) * 2)
        return;
    auto* area = new QScrollArea(&box);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    delete box.layout()->replaceWidget(label, area);
    area->setWidget(label);
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    area->setMinimumSize(std::max(width, room.width() / 2) + bar,
                         limit - box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize) * 2);
}

class QtPrompts : public PromptService {
public:
    int MessageBox(const MessageBoxRequest& r) override {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        switch (r.type & 0xF0) {
        case MB_ICONERROR:
            icon = QMessageBox::Critical;
            break;
        case MB_ICONQUESTION:
            icon = QMessageBox::Question;
            break;
        case MB_ICONEXCLAMATION:
            icon = QMessageBox::Warning;
            break;
        case MB_ICONINFORMATION:
            icon = QMessageBox::Information;
            break;
        }
        const bool yesNo = (r.type & 0xF) == MB_YESNO;
        detail::FocusReturn back(Owner(r.owner));
        const bool yesNoCancel = (r.type & 0xF) == MB_YESNOCANCEL;
        const QMessageBox::StandardButtons buttons =
            yesNoCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
            : yesNo     ? QMessageBox::Yes | QMessageBox::No
                        : QMessageBox::Ok;
        QMessageBox box(icon, QString::fromStdString(r.caption), QString::fromStdString(r.text), buttons,
                        Owner(r.owner));
        // Escape and the close box mean Cancel where there is one.
        if (yesNoCancel)
            box.setEscapeButton(QMessageBox::Cancel);
        FitOnScreen(box);
        const int answer = box.exec();
        if (!yesNo && !yesNoCancel)
            return IDOK;
        if (answer == QMessageBox::Cancel)
            return IDCANCEL;
        return answer == QMessageBox::Yes ? IDYES : IDNO;
    }

    bool FileDialog(const FileDialogRequest& r, std::string& path) override {
        detail::FocusReturn back(Owner(r.owner));
        QFileDialog dialog(Owner(r.owner));
        // Qt's own dialog behaves the same on every desktop and can be driven by tests.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setWindowTitle(r.open ? QObject::tr("Open") : QObject::tr("Save As"));
        dialog.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(r.open && (r.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                   : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(r.flags & OFN_OVERWRITEPROMPT));
        const QStringList filters = NameFilters(r.filter);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        if (!r.defaultExt.empty())
            dialog.setDefaultSuffix(QString::fromStdString(r.defaultExt));
        if (!r.initialName.empty())
            dialog.selectFile(QString::fromStdString(r.initialName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().front().toStdString();
        return true;
    }

    UINT TrackMenu(const MenuRequest& r) override {
        if (!r.menu)
            return 0;
        QMenu menu(Owner(r.owner));
        Fill(menu, *r.menu);
        QPoint at = r.screenPos;
        if (r.flags & TPM_CENTERALIGN)
            at.rx() -= menu.sizeHint().width() / 2;
        QAction* chosen = menu.exec(at);
        return chosen ? static_cast<UINT>(chosen->data().toULongLong()) : 0;
    }

    bool RunProgress(const ProgressRequest& r) override {
        detail::FocusReturn back(Owner(r.owner));
        QProgressDialog box(QString::fromStdString(r.text), QObject::tr("Cancel"), 0, 100, Owner(r.owner));
        box.setWindowTitle(QString::fromStdString(r.caption));
        box.setWindowModality(Qt::WindowModal);
        box.setMinimumDuration(0);
        box.setAutoClose(false);
        box.setAutoReset(false);
        bool ended = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            const int percent = r.poll ? r.poll() : -1;
            if (percent < 0) {
                ended = true;
                box.accept();
                return;
            }
            box.setValue(std::min(percent, 99));
        });
        poll.start(30);
        box.exec();
        poll.stop();
        return ended;
    }

private:
    static void Fill(QMenu& menu, const CMenu& from) {
        for (const CMenu::Item& item : from.Items()) {
            if (item.flags & MF_SEPARATOR) {
                menu.addSeparator();
                continue;
            }
            if (const CMenu* sub = CMenu::Popup(item)) {
                QMenu* child = menu.addMenu(QString::fromStdString(item.text));
                Fill(*child, *sub);
                continue;
            }
            QAction* a = menu.addAction(QString::fromStdString(item.text));
            a->setData(QVariant::fromValue<qulonglong>(item.id));
            if (item.flags & MF_CHECKED) {
                a->setCheckable(true);
                a->setChecked(true);
            }
        }
    }
};

PromptService*& Installed() {
    static PromptService* service = nullptr;
    return service;
}

} // namespace

PromptService& Prompts() {
    static QtPrompts real;
    PromptService* s = Installed();
    return s ? *s : real;
}

void SetPromptService(PromptService* service) {
    Installed() = service;
}

bool PromptService::RunProgress(const ProgressRequest& r) {
    while (r.poll && r.poll() >= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

} // namespace ui

int MessageBoxA(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return ui::Prompts().MessageBox({text, caption, type, owner});
}

int AfxMessageBox(const std::string& text, UINT type) {
    CWinApp* app = AfxGetApp();
    const std::string caption = app ? app->m_pszAppName : ui::ProgramBaseName();
    HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : GetForegroundWindow();
    return MessageBoxA(owner, text, caption, type);
}

HWND GetForegroundWindow() {
    return ui::HwndFromWidget(QApplication::activeWindow());
}

CFileDialog::CFileDialog(bool open, const char* defExt, const char* fileName, DWORD flags, const char* filter,
                         CWnd* parent) {
    m_req.open = open;
    m_req.defaultExt = defExt ? defExt : "";
    m_req.initialName = fileName ? fileName : "";
    m_req.flags = flags;
    m_req.filter = filter ? filter : "";
    m_req.owner = parent ? parent->GetSafeHwnd() : nullptr;
    if (!m_req.owner && AfxGetApp() && AfxGetApp()->m_pMainWnd)
        m_req.owner = AfxGetApp()->m_pMainWnd->GetSafeHwnd();
}

intptr_t CFileDialog::DoModal() {
    std::string path;
    if (!ui::Prompts().FileDialog(m_req, path))
        return IDCANCEL;
    m_path = path;
    return IDOK;
}
