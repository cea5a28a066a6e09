#include "scene_fixture.h"

#include "wavfixture.h"

#include "app/ControlWrappers.h"
#include "AudioListener.h"
#include "audio/AudioSource.h"
#include "ole/create.h"
#include "ProgramDataFile.h"
#include "ui/wnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <ostream>

namespace scenetest {

std::ostream& operator<<(std::ostream& os, const ControlCall& c) {
    os << "{" << c.control << ", dispid " << c.dispid << ", flags " << c.flags << ", (";
    for (size_t i = 0; i < c.args.size(); ++i)
        os << (i ? ", " : "") << c.args[i];
    return os << ")}";
}

std::vector<ControlCall>& ControlLog() {
    static std::vector<ControlCall> log;
    return log;
}

namespace {

int NumberOf(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2:
        return v.iVal;
    case VT_I4:
        return v.lVal;
    case VT_BOOL:
        return v.boolVal;
    default:
        return 0;
    }
}

// A hosted control that draws nothing and answers every call with success.
class RecordingControl : public ole::RefCounted<IOleControlObject> {
public:
    ~RecordingControl() override { DestroyControlWindow(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IOleControlObject) {
            AddRef();
            *ppv = static_cast<IOleControlObject*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT GetIDsOfNames(std::string_view, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, WORD flags, std::span<const VARIANT> args, VARIANT* result) override {
        ControlCall call{m_id, id, flags, {}};
        for (const VARIANT& a : args)
            call.args.push_back(NumberOf(a));
        ControlLog().push_back(call);
        if (result)
            *result = (flags & DISPATCH_METHOD) && id == 3 ? VARIANT::Bool(true) : VARIANT::I2(0);
        return S_OK;
    }
    HRESULT SetClientSite(IControlSite*) override { return S_OK; }
    HRESULT Load(std::span<const uint8_t>) override { return S_OK; }
    HRESULT InitNew() override { return S_OK; }
    HRESULT Save(std::vector<uint8_t>& stream) override {
        stream.clear();
        return S_OK;
    }
    HRESULT CreateControlWindow(HWND parent, const RECT& rc, int id, HWND* phwnd) override {
        QWidget* host = ui::WidgetFromHwnd(parent);
        if (!host)
            return E_FAIL;
        m_id = id;
        m_window = new QWidget(host);
        m_window->setGeometry(rc.left, rc.top, rc.Width(), rc.Height());
        m_window->show();
        *phwnd = ui::HwndFromWidget(m_window);
        return S_OK;
    }
    HWND GetControlWindow() const override { return m_window ? ui::HwndFromWidget(m_window) : nullptr; }
    HRESULT DestroyControlWindow() override {
        delete m_window;
        m_window = nullptr;
        return S_OK;
    }
    HRESULT DoVerb(LONG, HWND) override { return S_OK; }

private:
    int m_id = 0;
    QWidget* m_window = nullptr;
};

class RecordingFactory : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* control = new RecordingControl;
        HRESULT hr = control->QueryInterface(riid, ppv);
        control->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

HRESULT RecordingClassObject(REFCLSID, REFIID riid, void** ppv) {
    static RecordingFactory factory;
    return factory.QueryInterface(riid, ppv);
}

void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

void InstallRecordingControls() {
    for (const CLSID& c : {panelctl::CLSID_VornButton, panelctl::CLSID_Padrix, panelctl::CLSID_Vorntext,
                           panelctl::CLSID_ZarnSWButton, CLSID_ZarnButtonCtrl})
        ole::RegisterBuiltinClass(c, &RecordingClassObject);
}

std::string MonoWave() {
    return wavfixture::ToneFile(800, 1, 8000);
}

QImage RoomPicture() {
    return QImage(QString::fromStdString(ProgramDataFile("3dbackgnd.bmp")))
        .convertToFormat(QImage::Format_RGB32);
}

void SceneDialog::SetUp() {
    Fixture::SetUp();
    m_rm = std::make_unique<rm::testing::FaultPlan>();
}

void SceneDialog::TearDown() {
    Fixture::TearDown();
    m_rm.reset();
    ControlLog().clear();
}

bool SceneDialog::CreateDialog() {
    const bool created = OpenDialog();
    // Whatever the show paints, the test starts from one paint it made itself.
    QApplication::processEvents();
    return created;
}

void SceneDialog::Paint() {
    m_dlg->Invalidate(false);
    m_dlg->UpdateWindow();
}

const QImage& SceneDialog::Surface() const {
    return *ui::WindowSurface(m_dlg->GetSafeHwnd());
}

QColor SceneDialog::ViewPixel(int x, int y) const {
    return Surface().pixelColor(x, y);
}

D3DVECTOR SceneDialog::MarkerPosition() const {
    D3DVECTOR p;
    m_dlg->m_pMarkerFrame->GetPosition(m_dlg->m_pScene, &p);
    return p;
}

D3DRMVECTOR4D SceneDialog::Project(D3DVECTOR p) const {
    D3DRMVECTOR4D s;
    m_dlg->m_pViewport->Transform(&s, &p);
    return s;
}

QPointF SceneDialog::MarkerPixel() const {
    const D3DRMVECTOR4D s = Project(MarkerPosition());
    return {s.x / s.w, s.y / s.w};
}

void SceneDialog::Press(Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
    SendMouse(m_dlg->Widget(), QEvent::MouseButtonPress, button, at, held | button);
}

void SceneDialog::Move(QPoint to, Qt::MouseButtons held) {
    SendMouse(m_dlg->Widget(), QEvent::MouseMove, Qt::NoButton, to, held);
}

void SceneDialog::Release(Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
    SendMouse(m_dlg->Widget(), QEvent::MouseButtonRelease, button, at, held & ~Qt::MouseButtons(button));
}

std::vector<std::string> SceneDialog::Messages() const {
    std::vector<std::string> texts;
    for (const ui::MessageBoxRequest& r : m_prompts.messages)
        texts.push_back(r.text);
    return texts;
}

} // namespace scenetest
