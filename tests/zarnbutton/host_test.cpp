// The library as a container meets it: registered from the build tree, its control created by
// class id, edited through its own property page and hosted by a dialog template with the
// record toggle's persisted properties.

#include "testenv.h"
#include "zarnbutton/ZarnWrappers.h"

#include "ole/create.h"
#include "olectl/olecontrol.h"
#include "ui/resource.h"
#include "ui/wnd.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr CLSID kCtrl = CLSID_ZarnButtonCtrl;
constexpr CLSID kPage = CLSID_ZarnButtonPropPage;
constexpr DISPID kTextAllignment = 1, kControlSizeMode = 2;

struct RecordingSite : IControlSite {
    std::vector<HWND> recreated;
    void OnControlEvent(DISPID, std::span<const VARIANT>) override {}
    void OnControlWindowRecreated(HWND h) override { recreated.push_back(h); }
};

class ZarnButtonHost : public ::testing::Test {
protected:
    void SetUp() override {
        m_lib.setFileName(QString::fromStdString(testenv::BuildDir()) + "/lib/libzarnbutton.so");
        ASSERT_TRUE(m_lib.load()) << m_lib.errorString().toStdString();
        auto reg = reinterpret_cast<DllRegisterServerFn>(m_lib.resolve("DllRegisterServer"));
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
    }
    void TearDown() override {
        if (auto unreg = reinterpret_cast<DllUnregisterServerFn>(m_lib.resolve("DllUnregisterServer"))) {
            EXPECT_EQ(unreg(), S_OK);
        }
    }
    QLibrary m_lib;
};

template <class W> W* Item(QWidget* page, int id) {
    for (W* w : page->findChildren<W*>())
        if (ui::GetDlgCtrlID(ui::HwndFromWidget(w)) == id)
            return w;
    return nullptr;
}

std::vector<std::string> Entries(const QComboBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i)
        out.push_back(box->itemText(i).toStdString());
    return out;
}

// Horizontal extent of the pure-red caption in a grabbed window: {leftmost, rightmost}.
std::pair<int, int> RedInk(const QImage& img) {
    int left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return {left, right};
}

VARIANT Get(IDispatch* d, DISPID id) {
    VARIANT r;
    EXPECT_EQ(d->Invoke(id, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    return r;
}
void Put(IDispatch* d, DISPID id, const VARIANT& v) {
    EXPECT_EQ(d->Invoke(id, DISPATCH_PROPERTYPUT, std::span(&v, 1), nullptr), S_OK);
}

TEST_F(ZarnButtonHost, PropertyPageShowsAndAppliesTheControlsValues) {
    ole::ComPtr<IOleControlObject> ctl;
    ASSERT_EQ(CoCreateInstance(kCtrl, nullptr, CLSCTX_INPROC_SERVER, IID_IOleControlObject, ctl.put_void()),
              S_OK);
    RecordingSite site;
    ctl->SetClientSite(&site);
    ASSERT_EQ(ctl->InitNew(), S_OK);
    Put(ctl.get(), DISPID_CAPTION, VARIANT::Str("MMM"));
    Put(ctl.get(), DISPID_FORECOLOR, VARIANT::UI4(0x000000FF)); // red
    QWidget container;
    container.resize(120, 40);
    HWND first = nullptr;
    ASSERT_EQ(ctl->CreateControlWindow(ui::HwndFromWidget(&container), {0, 0, 100, 20}, 1021, &first), S_OK);
    const auto centred = RedInk(ui::WidgetFromHwnd(first)->grab().toImage());
    EXPECT_NEAR((centred.first + centred.second) / 2, 50, 3);

    ole::ComPtr<IOlePropertyPage> page;
    ASSERT_EQ(CoCreateInstance(kPage, nullptr, CLSCTX_INPROC_SERVER, IID_IOlePropertyPage, page.put_void()),
              S_OK);
    EXPECT_EQ(page->GetTitle(), "General");
    IDispatch* const objects[] = {ctl.get()};
    ASSERT_EQ(page->SetObjects(objects), S_OK);
    QWidget frame;
    QWidget* content = page->Activate(&frame);
    ASSERT_TRUE(content);
    auto* align = Item<QComboBox>(content, 201);
    auto* style = Item<QComboBox>(content, 205);
    auto* toBitmap = Item<QRadioButton>(content, 202);
    auto* toTemplate = Item<QRadioButton>(content, 203);
    ASSERT_TRUE(align && style && toBitmap && toTemplate);
    EXPECT_EQ(align->currentText(), "TA_CENTER");
    EXPECT_EQ(Entries(align), (std::vector<std::string>{"TA_CENTER", "TA_LEFT", "TA_RIGHT"}));
    EXPECT_EQ(style->currentText(), "BUTTON");
    EXPECT_EQ(Entries(style), (std::vector<std::string>{"BUTTON", "CHECKBOX"}));
    EXPECT_TRUE(toTemplate->isChecked());
    EXPECT_EQ(toTemplate->text(), "Size to Template");
    EXPECT_FALSE(toBitmap->isChecked());

    // Free text reaches the control as typed, and is no alignment the control knows.
    align->setEditText("Center");
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(Get(ctl.get(), kTextAllignment).bstrVal, "Center");
    const auto left = RedInk(ui::WidgetFromHwnd(ctl->GetControlWindow())->grab().toImage());
    EXPECT_GE(left.second, 0) << "caption drawn";
    EXPECT_LE(left.first, 2) << "drawn from the left edge";

    toBitmap->click();
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(Get(ctl.get(), kControlSizeMode).iVal, 0);
    const HWND second = ctl->GetControlWindow();
    EXPECT_NE(second, first) << "a new window";
    ASSERT_FALSE(site.recreated.empty());
    EXPECT_EQ(site.recreated.back(), second);
    EXPECT_EQ(ui::WidgetFromHwnd(second)->size(), QSize(17, 17)) << "one frame of the default strip";

    page->Deactivate();
    ctl->DestroyControlWindow();
    ctl->SetClientSite(nullptr);
}

TEST_F(ZarnButtonHost, WrapperClassesCreateTheirControlsByClassId) {
    QWidget parent;
    CWnd parentWnd;
    parentWnd.Attach(ui::HwndFromWidget(&parent));
    CZarnButton button;
    ASSERT_TRUE(button.Create("Rec", 0, {0, 0, 34, 17}, &parentWnd, 1021));
    ASSERT_TRUE(button.GetControlUnknown());
    EXPECT_EQ(Get(button.GetControlUnknown(), DISPID_CAPTION).bstrVal, "Rec");
    EXPECT_EQ(ui::GetDlgCtrlID(button.GetSafeHwnd()), 1021);
    CZarnStatic other;
    EXPECT_FALSE(other.Create("", 0, {0, 20, 34, 37}, &parentWnd, 1022)) << "no registered library serves it";
    parentWnd.Detach();
}

// A dialog that hosts the record toggle from its template and sinks its LongChanged.
class CRecordHost : public CDialog {
public:
    CRecordHost() : CDialog(300) {}
    std::vector<std::pair<long, long>> events;
    void OnRecordEvent(long hWnd, long newValue) { events.emplace_back(hWnd, newValue); }

protected:
    std::span<const EventSinkRow> GetEventSinkMap() const override {
        static const EventSinkRow rows[] = {ON_EVENT(CRecordHost, 1021, 1, OnRecordEvent)};
        return rows;
    }
};

QJsonObject InitOf1021(const QString& templatePath) {
    QFile f(templatePath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QJsonValue& item : QJsonDocument::fromJson(f.readAll()).object().value("items").toArray())
        if (item.toObject().value("id").toInt() == 1021)
            return item.toObject().value("init").toObject();
    return {};
}

// Pixels that are not a shade of grey: the record strip's lamp is red only in its enabled column.
int Coloured(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 24;
        }
    return n;
}

TEST_F(ZarnButtonHost, RecordToggleFromTheTemplateStartsDisabledAndReportsClicksOnceEnabled) {
    const QJsonObject init = InitOf1021(":/zarnhost/dialogs/300.json");
    ASSERT_FALSE(init.isEmpty());
    EXPECT_EQ(init, InitOf1021(QStringLiteral(ZARN_SOURCE_DIR) + "/res/dialogs/102.json"))
        << "the program's own persisted properties";

    ui::ModuleStateGuard resources(ui::ResourceModule{":/zarnhost"});
    CRecordHost dlg;
    ASSERT_TRUE(dlg.Create());
    CWnd* record = dlg.GetDlgItem(1021);
    ASSERT_TRUE(record);
    QWidget* w = ui::WidgetFromHwnd(record->GetSafeHwnd());
    ASSERT_TRUE(w);
    EXPECT_EQ(Coloured(w->grab().toImage()), 0) << "the greyed disabled column";

    // Clicks still toggle a disabled button (off, on, off again) but reach nothing.
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::mouseClick(w, Qt::LeftButton);
    EXPECT_TRUE(dlg.events.empty());

    ASSERT_EQ(record->SetProperty(DISPID_ENABLED, VARIANT::Bool(true)), S_OK);
    EXPECT_GT(Coloured(w->grab().toImage()), 0) << "the enabled column's red lamp";
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::mouseClick(w, Qt::LeftButton);
    const long hwnd = static_cast<int32_t>(reinterpret_cast<uintptr_t>(record->GetSafeHwnd()));
    EXPECT_EQ(dlg.events, (std::vector<std::pair<long, long>>{{hwnd, 1}, {hwnd, 0}}));
    dlg.DestroyWindow();
}

} // namespace
