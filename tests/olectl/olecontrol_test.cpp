#include "olectl/olecontrol.h"

#include "ui/resource.h"
#include "ui/wnd.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr CLSID kTinyClass = ole::Guid("{5A0C1E2B-7D34-4F61-9A8B-0C1D2E3F4A60}");
constexpr CLSID kTinyPage = ole::Guid("{5A0C1E2B-7D34-4F61-9A8B-0C1D2E3F4A61}");

// A control of two properties of its own: Align (1, text) and Mode (2, short, recreates the window).
class CTinyCtrl : public COleControl {
public:
    CTinyCtrl() {
        AddDispEntry({"Align", 1, VT_BSTR, [this] { return VARIANT::Str(align); },
                      [this](const VARIANT& v) {
                          VARIANT s;
                          HRESULT hr = VariantChangeType(s, v, VT_BSTR);
                          if (SUCCEEDED(hr))
                              align = s.bstrVal;
                          return hr;
                      },
                      nullptr});
        AddDispEntry({"Mode", 2, VT_I2, [this] { return VARIANT::I2(mode); },
                      [this](const VARIANT& v) {
                          VARIANT s;
                          HRESULT hr = VariantChangeType(s, v, VT_I2);
                          if (SUCCEEDED(hr)) {
                              mode = s.iVal;
                              RecreateControlWindow();
                          }
                          return hr;
                      },
                      nullptr});
    }
    std::string align = "LEFT";
    int16_t mode = 1;
    int preCreates = 0;
    std::vector<std::pair<UINT, POINT>> downs;

protected:
    void OnDraw(CDC* pdc, const RECT& bounds, const RECT&) override {
        // A 4 x 4 block of the foreground colour at the bounds' origin.
        pdc->Painter()->fillRect(bounds.left, bounds.top, 4, 4, ToQColor(TranslateColor(GetForeColor())));
    }
    void DoPropExchange(CPropExchange* px) override {
        ExchangeVersion(px, 0x00010000);
        COleControl::DoPropExchange(px);
        PX_String(px, "Align", align);
        PX_Short(px, "Mode", mode);
    }
    bool PreCreateWindow(CREATESTRUCT& cs) override {
        ++preCreates;
        if (mode == 0)
            SetInitialSize(17, 17);
        return COleControl::PreCreateWindow(cs);
    }
    void OnLButtonDown(UINT flags, POINT pt) override { downs.push_back({flags, pt}); }
    std::vector<CLSID> GetPropPageIDs() const override { return {kTinyPage, CLSID_CColorPropPage}; }
    CLSID GetClassID() const override { return kTinyClass; }
};

class CTinyPage : public COlePropertyPage {
public:
    CTinyPage() : COlePropertyPage(300, 300) {}
    CString m_align = "LEFT";
    int m_mode = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDP_Text(pDX, 301, m_align, "Align");
        DDX_CBString(pDX, 301, m_align);
        DDP_Radio(pDX, 302, m_mode, "Mode");
        DDX_Radio(pDX, 302, m_mode);
        DDP_PostProcessing(pDX);
    }
    CLSID GetClassID() const override { return kTinyPage; }
};

COleObjectFactory g_pageFactory(
    kTinyPage, [] { return static_cast<IUnknown*>(new CTinyPage); }, nullptr);

struct RecordingSite : IControlSite {
    std::vector<std::pair<DISPID, std::vector<VARIANT>>> events;
    std::vector<HWND> recreated;
    bool optimized = true;
    void OnControlEvent(DISPID id, std::span<const VARIANT> params) override {
        events.emplace_back(id, std::vector<VARIANT>(params.begin(), params.end()));
    }
    bool SupportsOptimizedDrawing() const override { return optimized; }
    void OnControlWindowRecreated(HWND h) override { recreated.push_back(h); }
};

class ControlBase : public ::testing::Test {
protected:
    void SetUp() override {
        ui::SetCurrentResourceModule(ui::ResourceModule{":/oletest"});
        ctl = ole::ComPtr<CTinyCtrl>(new CTinyCtrl);
        ctl->SetClientSite(&site);
        container.resize(200, 100);
    }
    void TearDown() override {
        ctl->DestroyControlWindow();
        ctl->SetClientSite(nullptr);
    }
    HWND CreateWindow(RECT rc = {10, 20, 60, 40}) {
        HWND h = nullptr;
        EXPECT_EQ(ctl->CreateControlWindow(ui::HwndFromWidget(&container), rc, 1021, &h), S_OK);
        return h;
    }
    QWidget container;
    RecordingSite site;
    ole::ComPtr<CTinyCtrl> ctl;
};

TEST_F(ControlBase, StockPropertiesByDispidAndByName) {
    struct Case {
        const char* name;
        DISPID id;
        VARIANT put;
    };
    const Case cases[] = {
        {"BackColor", DISPID_BACKCOLOR, VARIANT::UI4(0x00C0C0C0)},
        {"ForeColor", DISPID_FORECOLOR, VARIANT::I4(0x00000010)}, // a colour may come as a long
        {"Caption", DISPID_CAPTION, VARIANT::Str("ZarnButtonCtrl1")},
        {"Enabled", DISPID_ENABLED, VARIANT::Bool(false)},
        {"align", 1, VARIANT::Str("Center")},
    };
    for (const auto& c : cases) {
        DISPID id = 0;
        ASSERT_EQ(ctl->GetIDsOfNames(c.name, &id), S_OK) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
        const VARIANT args[] = {c.put};
        ASSERT_EQ(ctl->Invoke(id, DISPATCH_PROPERTYPUT, args, nullptr), S_OK) << c.name;
    }
    EXPECT_EQ(ctl->GetBackColor(), 0x00C0C0C0u);
    EXPECT_EQ(ctl->GetForeColor(), 0x10u);
    EXPECT_EQ(ctl->InternalGetText(), "ZarnButtonCtrl1");
    EXPECT_EQ(ctl->GetEnabled(), FALSE);
    EXPECT_EQ(ctl->align, "Center");
    VARIANT r;
    ASSERT_EQ(ctl->Invoke(DISPID_CAPTION, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.bstrVal, "ZarnButtonCtrl1");
    ASSERT_EQ(ctl->Invoke(DISPID_FONT, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_DISPATCH);
    EXPECT_TRUE(ctl->IsModified());

    DISPID id;
    EXPECT_EQ(ctl->GetIDsOfNames("Nothing", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ctl->Invoke(99, DISPATCH_PROPERTYGET, {}, &r), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(ctl->Invoke(DISPID_ENABLED, DISPATCH_PROPERTYPUT, {}, nullptr), DISP_E_BADPARAMCOUNT);
    const VARIANT bad[] = {VARIANT::Str("maybe")};
    EXPECT_EQ(ctl->Invoke(DISPID_ENABLED, DISPATCH_PROPERTYPUT, bad, nullptr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(ctl->GetEnabled(), FALSE) << "a refused value changes nothing";
}

TEST_F(ControlBase, EventsReachTheSite) {
    ctl->FireEvent(1, {VARIANT::I4(7), VARIANT::I4(1)});
    ASSERT_EQ(site.events.size(), 1u);
    EXPECT_EQ(site.events[0].first, 1);
    ASSERT_EQ(site.events[0].second.size(), 2u);
    EXPECT_EQ(site.events[0].second[1].lVal, 1);
}

TEST_F(ControlBase, PersistedStateRoundTripsAndABadStreamChangesNothing) {
    ctl->SetText("Rec");
    ctl->SetBackColor(0x00C0C0C0);
    ctl->SetEnabled(FALSE);
    ctl->SetFont(OleCreateFont(FONTDESC{"新細明體", 8.25, 400, 136, false, false, false}).get());
    ctl->align = "RIGHT";
    ctl->mode = 0;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ctl->Save(bytes), S_OK);
    EXPECT_FALSE(ctl->IsModified());

    ole::ComPtr<CTinyCtrl> other(new CTinyCtrl);
    ASSERT_EQ(other->Load(bytes), S_OK);
    EXPECT_EQ(other->InternalGetText(), "Rec");
    EXPECT_EQ(other->GetBackColor(), 0x00C0C0C0u);
    EXPECT_EQ(other->GetEnabled(), FALSE);
    EXPECT_EQ(other->InternalGetFont()->Desc().charset, 136);
    EXPECT_EQ(other->align, "RIGHT");
    EXPECT_EQ(other->mode, 0);

    bytes.resize(bytes.size() - 1);
    ole::ComPtr<CTinyCtrl> fresh(new CTinyCtrl);
    EXPECT_EQ(fresh->Load(bytes), STG_E_READFAULT);
    EXPECT_EQ(fresh->InternalGetText(), "");
    EXPECT_EQ(fresh->align, "LEFT");

    // A store with only some stock properties: the rest take their defaults; own fields stay.
    ole::PropStreamWriter w;
    w.Add("Enabled", VARIANT::Bool(true));
    ASSERT_EQ(other->Load(w.Bytes()), S_OK);
    EXPECT_EQ(other->GetEnabled(), TRUE);
    EXPECT_EQ(other->InternalGetText(), "");
    EXPECT_EQ(other->GetBackColor(), 0x8000000Fu);
    EXPECT_EQ(other->align, "RIGHT");
}

TEST_F(ControlBase, WindowIsAChildWidgetThatPaintsAndTakesInput) {
    ctl->SetForeColor(0x000000FF); // red
    ctl->SetBackColor(0x00FF0000); // blue
    ctl->SetText("Record");
    HWND h = CreateWindow();
    QWidget* w = ui::WidgetFromHwnd(h);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->parentWidget(), &container);
    EXPECT_EQ(w->geometry(), QRect(10, 20, 50, 20));
    // Without a name from the container, assistive technology reads the caption.
    ASSERT_TRUE(QAccessible::queryAccessibleInterface(w));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name), "Record");
    EXPECT_EQ(w->focusPolicy(), Qt::StrongFocus);
    const QImage img = w->grab().toImage();
    EXPECT_EQ(img.pixelColor(1, 1), QColor(255, 0, 0)) << "drawn at the origin of the bounds";
    EXPECT_EQ(img.pixelColor(30, 10), QColor(0, 0, 255)) << "background erased with BackColor";

    container.show();
    container.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&container));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    ASSERT_EQ(ctl->downs.size(), 1u);
    EXPECT_EQ(ctl->downs[0].second, (POINT{5, 6}));
    EXPECT_TRUE(w->hasFocus());
}

TEST_F(ControlBase, RecreatingTheWindowRunsPreCreateWindowAgain) {
    HWND first = CreateWindow();
    EXPECT_EQ(ctl->preCreates, 1);
    const VARIANT zero[] = {VARIANT::I2(0)};
    ASSERT_EQ(ctl->Invoke(2, DISPATCH_PROPERTYPUT, zero, nullptr), S_OK);
    EXPECT_EQ(ctl->preCreates, 2);
    HWND second = ctl->GetHwnd();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    ASSERT_EQ(site.recreated.size(), 1u);
    EXPECT_EQ(site.recreated[0], second);
    QWidget* w = ui::WidgetFromHwnd(second);
    EXPECT_EQ(w->geometry(), QRect(10, 20, 17, 17)) << "same place, the size the control asked for";
    EXPECT_EQ(ui::GetDlgCtrlID(second), 1021);
}

TEST_F(ControlBase, OptimizedDrawNeedsTheFlagAndTheContainer) {
    EXPECT_FALSE(ctl->IsOptimizedDraw()) << "the framework's flags do not allow it";
    struct Optimizing : CTinyCtrl {
        DWORD GetControlFlags() override { return COleControl::GetControlFlags() | canOptimizeDraw; }
    };
    ole::ComPtr<Optimizing> o(new Optimizing);
    EXPECT_FALSE(o->IsOptimizedDraw()) << "no site";
    o->SetClientSite(&site);
    EXPECT_TRUE(o->IsOptimizedDraw());
    site.optimized = false;
    EXPECT_FALSE(o->IsOptimizedDraw());
}

TEST_F(ControlBase, TranslatesSystemColoursThroughThePalette) {
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    EXPECT_EQ(ctl->TranslateColor(0x8000000F), RGB(face.red(), face.green(), face.blue()));
    EXPECT_EQ(ctl->TranslateColor(0x00123456), 0x00123456u);
}

TEST_F(ControlBase, PropertyPageExchangesWithTheControlByName) {
    ctl->align = "RIGHT";
    ctl->mode = 1;
    CreateWindow();
    ctl->preCreates = 0;
    std::vector<std::string> tabs;
    ole::SetPropertyFrameRunner([&](QDialog& frame) -> int {
        auto* tabWidget = frame.findChild<QTabWidget*>("pages");
        for (int i = 0; tabWidget && i < tabWidget->count(); ++i)
            tabs.push_back(tabWidget->tabText(i).toStdString());
        auto* combo = frame.findChild<QComboBox*>();
        auto radios = frame.findChildren<QRadioButton*>();
        if (!combo || radios.size() != 2)
            return QDialog::Rejected;
        EXPECT_EQ(combo->currentText(), "RIGHT") << "the page opens with the control's values";
        EXPECT_TRUE(radios[1]->isChecked());
        combo->setEditText("Center"); // free text reaches the control as typed
        radios[0]->setChecked(true);
        frame.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return frame.result();
    });
    EXPECT_EQ(ctl->DoVerb(OLEIVERB_PROPERTIES, ui::HwndFromWidget(&container)), S_OK);
    ole::SetPropertyFrameRunner(nullptr);
    EXPECT_EQ(tabs, (std::vector<std::string>{"General", "Colors"}));
    EXPECT_EQ(ctl->align, "Center");
    EXPECT_EQ(ctl->mode, 0);
    EXPECT_EQ(ctl->preCreates, 1) << "writing Mode recreated the window";
    EXPECT_EQ(ui::WidgetFromHwnd(ctl->GetHwnd())->size(), QSize(17, 17));
}

TEST(PictureHolder, SharedBitmapOutlivesAnyOneHolder) {
    CBitmap strip(QImage(34, 136, QImage::Format_RGB888));
    strip.Image().fill(QColor(200, 0, 0));
    CPictureHolder a, b;
    ASSERT_TRUE(a.CreateFromBitmap(&strip, false));
    ASSERT_TRUE(b.CreateFromBitmap(&strip, false));
    ASSERT_TRUE(a.GetData());
    EXPECT_EQ(a.GetData(), b.GetData()) << "both show the one bitmap";
    EXPECT_EQ(a.GetType(), PICTYPE_BITMAP);
    EXPECT_EQ(a.GetData()->width, 34);
    EXPECT_EQ(a.GetData()->bitsPerPixel, 24);
    EXPECT_EQ(a.GetData()->pixels[0], 0xFFC80000u);
    a.CreateEmpty();
    EXPECT_EQ(a.GetData(), nullptr);
    ASSERT_TRUE(b.GetData());
    EXPECT_EQ(b.GetData()->height, 136);
    CPictureHolder icon;
    icon.CreateFromIcon(QImage(32, 32, QImage::Format_ARGB32));
    EXPECT_EQ(icon.GetType(), PICTYPE_ICON);
}

} // namespace
