#include "maindialog.h"

#include "app/ControlWrappers.h"
#include "ole/create.h"

#include <QApplication>
#include <QLibrary>
#include <QTimer>
#include <QWidget>

namespace maindialog {

namespace {

// "" once the library's registration ran and said S_OK.
std::string Register(const char* path) {
    QLibrary lib(QString::fromUtf8(path));
    if (!lib.load())
        return std::string(path) + ": " + lib.errorString().toStdString();
    auto reg = reinterpret_cast<DllRegisterServerFn>(lib.resolve("DllRegisterServer"));
    if (!reg)
        return std::string(path) + " exports no DllRegisterServer";
    const HRESULT hr = reg();
    return hr == S_OK ? "" : std::string(path) + ": DllRegisterServer returned " + std::to_string(hr);
}

} // namespace

std::string HostTheRealControls() {
    for (const char* library : {QUORVEL_PANELCTL_LIBRARY, QUORVEL_ZARNBUTTON_LIBRARY})
        if (std::string why = Register(library); !why.empty())
            return why;
    for (const CLSID& c : {panelctl::CLSID_VornButton, panelctl::CLSID_Padrix, panelctl::CLSID_Vorntext,
                           panelctl::CLSID_ZarnSWButton, CLSID_ZarnButtonCtrl}) {
        ole::ComPtr<IUnknown> control;
        const HRESULT hr =
            CoCreateInstance(c, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.put_void());
        if (FAILED(hr))
            return "class " + ole::GuidToString(c) + " cannot be created: " + std::to_string(hr);
    }
    return "";
}

bool Open(CQuorvelDlg& dlg) {
    CQuorvelDlg::s_bFirstPaint = true;
    return dlg.Create();
}

void Close(CQuorvelDlg& dlg) {
    if (dlg.GetSafeHwnd())
        dlg.DestroyWindow();
}

void Fixture::SetUp() {
    HostControls();
    if (HasFatalFailure())
        return;
    m_prompts.messages.clear();
    ui::SetPromptService(&m_prompts);
}

void Fixture::TearDown() {
    CloseDialog();
    ui::SetPromptService(nullptr);
}

void Fixture::HostControls() {
    ASSERT_EQ(HostTheRealControls(), "");
}

bool Fixture::OpenDialog() {
    if (!m_dlg)
        m_dlg = std::make_unique<CQuorvelDlg>();
    return Open(*m_dlg);
}

void Fixture::CloseDialog() {
    if (m_dlg)
        Close(*m_dlg);
    m_dlg.reset();
}

void WhenModalOpens(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            QTimer::singleShot(10000, modal, [modal] { modal->close(); });
            action(modal);
        }
    });
    timer->start();
}

} // namespace maindialog
