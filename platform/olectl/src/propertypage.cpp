// Property pages and the frame that shows them: pages exchange with the edited objects'
// properties by name through their dispatch interfaces.

#include "ole/create.h"
#include "olectl/olecontrol.h"

#include "ui/wnd.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

HRESULT GetProp(IDispatch* obj, const char* name, VARTYPE vt, VARIANT& out) {
    DISPID id = DISPID_UNKNOWN;
    if (HRESULT hr = obj->GetIDsOfNames(name, &id); FAILED(hr))
        return hr;
    VARIANT v;
    if (HRESULT hr = obj->Invoke(id, DISPATCH_PROPERTYGET, {}, &v); FAILED(hr))
        return hr;
    return VariantChangeType(out, v, vt);
}

HRESULT PutProp(IDispatch* obj, const char* name, const VARIANT& value) {
    DISPID id = DISPID_UNKNOWN;
    if (HRESULT hr = obj->GetIDsOfNames(name, &id); FAILED(hr))
        return hr;
    const VARIANT args[] = {value};
    return obj->Invoke(id, DISPATCH_PROPERTYPUT, args, nullptr);
}

COlePropertyPage* PageOf(CDataExchange* pDX) {
    return pDX ? dynamic_cast<COlePropertyPage*>(pDX->m_pDlgWnd) : nullptr;
}

} // namespace

// The link between one page field and the property of the same name.
struct DdpLink {
    template <class T, class ToVariant, class FromVariant>
    static void Exchange(CDataExchange* pDX, T& member, const char* name, VARTYPE vt, ToVariant to,
                         FromVariant from) {
        COlePropertyPage* page = PageOf(pDX);
        if (!page || page->m_objects.empty() || !name)
            return;
        if (!pDX->m_bSaveAndValidate) {
            VARIANT v;
            if (SUCCEEDED(GetProp(page->m_objects.front(), name, vt, v)))
                member = from(v);
            return;
        }
        // The field's final value is only known once every item has been read: write it then.
        page->m_pending.push_back([page, &member, name = std::string(name), to] {
            HRESULT result = S_OK;
            for (IDispatch* obj : page->m_objects)
                if (HRESULT hr = PutProp(obj, name.c_str(), to(member)); FAILED(hr))
                    result = hr;
            return result;
        });
    }
};

void DDP_Text(CDataExchange* pDX, int, CString& member, const char* propName) {
    DdpLink::Exchange(
        pDX, member, propName, VT_BSTR, [](const CString& s) { return VARIANT::Str(s); },
        [](const VARIANT& v) { return CString(v.bstrVal); });
}
void DDP_Text(CDataExchange* pDX, int, int& member, const char* propName) {
    DdpLink::Exchange(
        pDX, member, propName, VT_I4, [](int x) { return VARIANT::I4(x); },
        [](const VARIANT& v) { return v.lVal; });
}
void DDP_Radio(CDataExchange* pDX, int id, int& member, const char* propName) {
    DDP_Text(pDX, id, member, propName);
}
void DDP_Check(CDataExchange* pDX, int, int& member, const char* propName) {
    DdpLink::Exchange(
        pDX, member, propName, VT_BOOL, [](int x) { return VARIANT::Bool(x != 0); },
        [](const VARIANT& v) { return v.boolVal ? 1 : 0; });
}

void DDP_PostProcessing(CDataExchange* pDX) {
    COlePropertyPage* page = PageOf(pDX);
    if (!page || !pDX->m_bSaveAndValidate)
        return;
    auto pending = std::move(page->m_pending);
    page->m_pending.clear();
    for (auto& write : pending)
        write();
}

COlePropertyPage::COlePropertyPage(UINT idTemplate, UINT idCaption)
    : CDialog(static_cast<int>(idTemplate)), m_module(COleControlModule::Resources()) {
    AfxOleLockApp();
    m_caption = ui::TranslateResourceText(m_module, ui::LoadStringResource(m_module, idCaption).value_or(""));
}

COlePropertyPage::~COlePropertyPage() {
    Deactivate();
    SetObjects({});
    AfxOleUnlockApp();
}

HRESULT COlePropertyPage::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IOlePropertyPage) {
        *ppv = static_cast<IOlePropertyPage*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT COlePropertyPage::SetObjects(std::span<IDispatch* const> objects) {
    for (IDispatch* o : m_objects)
        o->Release();
    m_objects.clear();
    for (IDispatch* o : objects)
        if (o) {
            o->AddRef();
            m_objects.push_back(o);
        }
    return S_OK;
}

QWidget* COlePropertyPage::Activate(QWidget* parent) {
    // The page's template is in its own library's resources, whoever opens the frame.
    ui::ModuleStateGuard state(m_module);
    CWnd host;
    host.Attach(ui::HwndFromWidget(parent));
    const bool ok = Create(parent ? &host : nullptr);
    host.Detach();
    return ok ? Widget() : nullptr;
}

HRESULT COlePropertyPage::Apply() {
    if (!GetSafeHwnd())
        return E_UNEXPECTED;
    m_pending.clear();
    return UpdateData(true) ? S_OK : E_FAIL;
}

void COlePropertyPage::Deactivate() {
    if (GetSafeHwnd())
        DestroyWindow();
}

// ---- the platform's stock pages ----

namespace {

// A stock page edits the first object's properties of one kind, chosen from those it has.
class StockPage : public ole::RefCounted<IOlePropertyPage> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IOlePropertyPage) {
            *ppv = static_cast<IOlePropertyPage*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT SetObjects(std::span<IDispatch* const> objects) override {
        m_objects.clear();
        for (IDispatch* o : objects)
            if (o) {
                o->AddRef();
                m_objects.emplace_back(o);
            }
        return S_OK;
    }
    void Deactivate() override { delete m_widget.data(); }
    ~StockPage() override { Deactivate(); }

protected:
    QWidget* MakeWidget(QWidget* parent) {
        delete m_widget.data();
        m_widget = new QWidget(parent);
        return m_widget;
    }
    HRESULT PutAll(const char* name, const VARIANT& v) {
        HRESULT result = S_OK;
        for (auto& o : m_objects)
            if (HRESULT hr = PutProp(o.get(), name, v); FAILED(hr))
                result = hr;
        return result;
    }
    std::vector<ole::ComPtr<IDispatch>> m_objects;
    QPointer<QWidget> m_widget;
};

class ColorPage : public StockPage {
public:
    std::string GetTitle() const override {
        return QCoreApplication::translate("COlePropertyPage", "Colors").toStdString();
    }
    QWidget* Activate(QWidget* parent) override {
        QWidget* w = MakeWidget(parent);
        auto* form = new QFormLayout(w);
        m_edits.clear();
        for (const char* name : {"BackColor", "ForeColor"}) {
            VARIANT v;
            if (m_objects.empty() || FAILED(GetProp(m_objects.front().get(), name, VT_UI4, v)))
                continue;
            auto* edit = new QLineEdit(QString::asprintf("0x%08X", v.ulVal), w);
            edit->setObjectName(name);
            auto* pick = new QPushButton("...", w);
            QObject::connect(pick, &QPushButton::clicked, edit, [edit] {
                bool ok = false;
                const uint32_t c = edit->text().toUInt(&ok, 0);
                const QColor chosen = QColorDialog::getColor(ok ? ToQColor(c) : QColor(), edit);
                if (chosen.isValid())
                    edit->setText(
                        QString::asprintf("0x%08X", RGB(chosen.red(), chosen.green(), chosen.blue())));
            });
            auto* row = new QHBoxLayout;
            row->addWidget(edit);
            row->addWidget(pick);
            form->addRow(name, row);
            m_edits.emplace_back(name, edit);
        }
        return w;
    }
    HRESULT Apply() override {
        HRESULT result = S_OK;
        for (auto& [name, edit] : m_edits) {
            bool ok = false;
            const uint32_t c = edit ? edit->text().toUInt(&ok, 0) : 0;
            if (!ok)
                return E_INVALIDARG;
            if (HRESULT hr = PutAll(name.c_str(), VARIANT::UI4(c)); FAILED(hr))
                result = hr;
        }
        return result;
    }

private:
    std::vector<std::pair<std::string, QPointer<QLineEdit>>> m_edits;
};

class FontPage : public StockPage {
public:
    std::string GetTitle() const override {
        return QCoreApplication::translate("COlePropertyPage", "Fonts").toStdString();
    }
    QWidget* Activate(QWidget* parent) override {
        QWidget* w = MakeWidget(parent);
        auto* form = new QFormLayout(w);
        m_face = new QFontComboBox(w);
        m_face->setEditable(true);
        m_points = new QDoubleSpinBox(w);
        m_points->setRange(1, 512);
        m_points->setDecimals(2);
        VARIANT v;
        ole::ComPtr<IFontDisp> font;
        if (!m_objects.empty() && SUCCEEDED(GetProp(m_objects.front().get(), "Font", VT_DISPATCH, v)) &&
            v.punkVal && SUCCEEDED(v.punkVal->QueryInterface(IID_IFontDisp, font.put_void()))) {
            m_desc = font->Desc();
            m_face->setEditText(QString::fromStdString(m_desc.face));
            m_points->setValue(m_desc.points);
        }
        form->addRow(QCoreApplication::translate("COlePropertyPage", "Font"), m_face);
        form->addRow(QCoreApplication::translate("COlePropertyPage", "Size"), m_points);
        return w;
    }
    HRESULT Apply() override {
        if (!m_face || !m_points)
            return E_UNEXPECTED;
        FONTDESC d = m_desc;
        d.face = m_face->currentText().toStdString();
        d.points = m_points->value();
        auto font = OleCreateFont(d);
        return PutAll("Font", VARIANT::Object(VT_DISPATCH, font.get()));
    }

private:
    FONTDESC m_desc;
    QPointer<QFontComboBox> m_face;
    QPointer<QDoubleSpinBox> m_points;
};

class PicturePage : public StockPage {
public:
    std::string GetTitle() const override {
        return QCoreApplication::translate("COlePropertyPage", "Pictures").toStdString();
    }
    QWidget* Activate(QWidget* parent) override {
        QWidget* w = MakeWidget(parent);
        auto* layout = new QVBoxLayout(w);
        m_name.clear();
        if (!m_objects.empty()) {
            // The first picture property the object has.
            for (const char* name : {"Picture", "ButtonBitMap"}) {
                DISPID id;
                if (SUCCEEDED(m_objects.front()->GetIDsOfNames(name, &id))) {
                    m_name = name;
                    break;
                }
            }
        }
        m_label = new QLabel(w);
        m_label->setText(m_name.empty()
                             ? QCoreApplication::translate("COlePropertyPage", "No picture property")
                             : QString::fromStdString(m_name));
        layout->addWidget(m_label);
        auto* clear = new QPushButton(QCoreApplication::translate("COlePropertyPage", "Clear"), w);
        clear->setEnabled(!m_name.empty());
        QObject::connect(clear, &QPushButton::clicked, w, [this] { m_clear = true; });
        layout->addWidget(clear);
        return w;
    }
    HRESULT Apply() override {
        if (!m_clear || m_name.empty())
            return S_OK;
        m_clear = false;
        auto none = OleCreatePicture(PICTDATA{});
        return PutAll(m_name.c_str(), VARIANT::Object(VT_DISPATCH, none.get()));
    }

private:
    std::string m_name;
    bool m_clear = false;
    QPointer<QLabel> m_label;
};

template <class Page> HRESULT CreateStockPage(REFIID riid, void** ppv) {
    Page* p = new Page;
    HRESULT hr = p->QueryInterface(riid, ppv);
    p->Release();
    return hr;
}

// The builtin class objects of the stock pages: a factory that makes one page per request.
template <class Page> class StockPageFactory : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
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
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        return outer ? CLASS_E_NOAGGREGATION : CreateStockPage<Page>(riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

template <class Page> HRESULT StockClassObject(REFCLSID, REFIID riid, void** ppv) {
    static StockPageFactory<Page> factory;
    return factory.QueryInterface(riid, ppv);
}

void RegisterStockPages() {
    static const bool once = [] {
        ole::RegisterBuiltinClass(CLSID_CColorPropPage, &StockClassObject<ColorPage>);
        ole::RegisterBuiltinClass(CLSID_CFontPropPage, &StockClassObject<FontPage>);
        ole::RegisterBuiltinClass(CLSID_CPicturePropPage, &StockClassObject<PicturePage>);
        return true;
    }();
    (void)once;
}

// A page by class id: the stock pages, this library's own classes, then the registry.
HRESULT CreatePage(const CLSID& clsid, ole::ComPtr<IOlePropertyPage>& page) {
    RegisterStockPages();
    if (COleObjectFactory* f = COleObjectFactory::Find(clsid))
        return f->CreateInstance(nullptr, IID_IOlePropertyPage, page.put_void());
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOlePropertyPage, page.put_void());
}

std::function<int(QDialog&)>& Runner() {
    static std::function<int(QDialog&)> r;
    return r;
}

} // namespace

namespace ole {
void SetPropertyFrameRunner(std::function<int(QDialog&)> runner) {
    Runner() = std::move(runner);
}
} // namespace ole

HRESULT OleCreatePropertyFrame(HWND parent, const std::string& caption, std::span<IDispatch* const> objects,
                               std::span<const CLSID> pages) {
    if (objects.empty() || pages.empty())
        return E_INVALIDARG;
    QDialog frame(ui::WidgetFromHwnd(parent));
    frame.setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(&frame);
    auto* tabs = new QTabWidget(&frame);
    tabs->setObjectName("pages");
    layout->addWidget(tabs);
    std::vector<ole::ComPtr<IOlePropertyPage>> open;
    for (const CLSID& clsid : pages) {
        ole::ComPtr<IOlePropertyPage> page;
        if (FAILED(CreatePage(clsid, page)) || !page)
            continue; // a page that cannot be made is left out; the others still show
        page->SetObjects(objects);
        auto* tab = new QWidget;
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        QWidget* content = page->Activate(tab);
        if (!content) {
            delete tab;
            continue;
        }
        tabLayout->addWidget(content);
        tabs->addTab(tab, QString::fromStdString(page->GetTitle()));
        open.push_back(page);
    }
    if (open.empty())
        return E_FAIL;
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, &frame);
    layout->addWidget(buttons);
    auto applyAll = [&open] {
        bool ok = true;
        for (auto& p : open)
            ok = SUCCEEDED(p->Apply()) && ok;
        return ok;
    };
    QObject::connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, &frame,
                     [&] { applyAll(); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &frame, [&] {
        if (applyAll())
            frame.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &frame, &QDialog::reject);
    if (Runner())
        Runner()(frame);
    else
        frame.exec();
    for (auto& p : open)
        p->Deactivate();
    return S_OK;
}
