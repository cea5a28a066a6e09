// The control on real pixels: paints are drawn into an image through the control's own OnDraw
// or grabbed from its window, and clicks are real mouse events sent to that window.

#include "ZarnButton.h"
#include "ZarnButtonCtl.h"

#include "ole/propexchange.h"
#include "ui/gdi.h"
#include "ui/wnd.h"

#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Opens the drawing to the test, so any bounds can be painted into any image.
class TestCtrl : public CZarnButtonCtrl {
public:
    using CZarnButtonCtrl::OnDraw;
};

struct RecordingSite : IControlSite {
    struct Event {
        DISPID id;
        int32_t hWnd;
        int32_t newValue;
    };
    std::vector<Event> events;
    void OnControlEvent(DISPID id, std::span<const VARIANT> params) override {
        events.push_back(
            {id, params.size() > 0 ? params[0].lVal : -1, params.size() > 1 ? params[1].lVal : -1});
    }
};

// A strip whose frames are solid colours telling column and row apart: red encodes the row,
// green the column.
PICTDATA CodedStrip(int w, int h) {
    PICTDATA p;
    p.type = PICTYPE_BITMAP;
    p.width = w;
    p.height = h;
    p.bitsPerPixel = 24;
    p.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.pixels[static_cast<size_t>(y) * w + x] = qRgb(20 + 25 * (y * 8 / h), x < w / 2 ? 60 : 200, 0);
    return p;
}
struct Cell {
    int column;
    int row;
    friend bool operator==(const Cell&, const Cell&) = default;
};
Cell CellOf(QRgb c) {
    return {qGreen(c) > 130 ? 1 : 0, (qRed(c) - 20 + 12) / 25};
}

class ZarnButtonCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_app.InitInstance());
        m_ctl = new TestCtrl;
        m_ctl->SetClientSite(&m_site);
        ASSERT_EQ(m_ctl->InitNew(), S_OK);
    }
    void TearDown() override {
        m_ctl->DestroyControlWindow();
        m_ctl->Release();
        m_app.ExitInstance();
    }
    // The control's window in the (hidden) container: nothing gives it the focus by itself.
    QWidget* Window(RECT rc = {0, 0, 17, 17}) {
        HWND h = nullptr;
        EXPECT_EQ(m_ctl->CreateControlWindow(ui::HwndFromWidget(&m_container), rc, 1021, &h), S_OK);
        return ui::WidgetFromHwnd(h);
    }
    // The control's window, shown and holding the keyboard focus.
    QWidget* FocusedWindow() {
        QWidget* w = Window();
        m_container.show();
        m_container.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_container));
        w->setFocus();
        EXPECT_TRUE(w->hasFocus());
        return w;
    }
    QWidget* Widget() const { return ui::WidgetFromHwnd(m_ctl->GetHwnd()); }
    VARIANT Get(DISPID id) {
        VARIANT r;
        EXPECT_EQ(m_ctl->Invoke(id, DISPATCH_PROPERTYGET, {}, &r), S_OK);
        return r;
    }
    void Put(DISPID id, const VARIANT& v) {
        EXPECT_EQ(m_ctl->Invoke(id, DISPATCH_PROPERTYPUT, std::span(&v, 1), nullptr), S_OK);
    }
    void UseCodedStrip(int w = 34, int h = 136) {
        ole::ComPtr<IPictureDisp> pic = OleCreatePicture(CodedStrip(w, h));
        Put(CZarnButtonCtrl::dispidButtonBitMap, VARIANT::Object(VT_DISPATCH, pic.get()));
    }
    // One paint into a white image of the given size with the given bounds.
    QImage Draw(QSize size, RECT bounds) {
        QImage img(size, QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            CDC dc(&img, QRegion());
            m_ctl->OnDraw(&dc, bounds, bounds);
        }
        return img;
    }
    QImage Draw17() { return Draw({17, 17}, {0, 0, 17, 17}); }
    // The frame the window shows, or one paint of 17 x 17 without a window.
    Cell Shown() {
        if (QWidget* w = Widget())
            return CellOf(w->grab().toImage().pixel(8, 8));
        return CellOf(Draw17().pixel(8, 8));
    }
    void Press(QPoint at = {5, 5}) { QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, at); }
    void Release(QPoint at = {5, 5}) { QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, at); }
    void Click() {
        Press();
        Release();
    }
    int32_t Hwnd32() const { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(m_ctl->GetHwnd())); }

    CZarnButtonApp m_app;
    RecordingSite m_site;
    QWidget m_container;
    TestCtrl* m_ctl = nullptr;
};

TEST_F(ZarnButtonCtrlTest, NewControlShowsTheSharedDefaultFrameAndNoCaption) {
    const QImage frame = m_app.m_bmpDefault.Image().copy(0, 0, 17, 17).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(Draw17(), frame);
    EXPECT_EQ(Get(CZarnButtonCtrl::dispidTextAllignmentHorizontal).bstrVal, "TA_CENTER");
    EXPECT_EQ(Get(CZarnButtonCtrl::dispidControlSizeMode).iVal, 1);
    EXPECT_EQ(Get(CZarnButtonCtrl::dispidButtonStyle).bstrVal, "BUTTON");
}

TEST_F(ZarnButtonCtrlTest, ClicksToggleThroughThePressedRowsAndReportTheNewValue) {
    UseCodedStrip();
    Window();
    std::vector<int> rows;
    for (int click = 0; click < 2; ++click) {
        Press();
        rows.push_back(Shown().row);
        EXPECT_EQ(GetCapture(), m_ctl->GetHwnd()) << "the press takes the capture";
        Release();
        rows.push_back(Shown().row);
        EXPECT_EQ(GetCapture(), nullptr) << "the release gives it back";
    }
    EXPECT_EQ(rows, (std::vector<int>{6, 4, 2, 0}));
    ASSERT_EQ(m_site.events.size(), 2u);
    EXPECT_EQ(m_site.events[0].id, 1);
    EXPECT_EQ(m_site.events[0].hWnd, Hwnd32());
    EXPECT_EQ(m_site.events[0].newValue, 1);
    EXPECT_EQ(m_site.events[1].newValue, 0);
}

TEST_F(ZarnButtonCtrlTest, ReleaseOutsideStillCompletesTheClick) {
    UseCodedStrip();
    Window();
    Press();
    Release({-40, 300});
    EXPECT_EQ(Shown().row, 4);
    ASSERT_EQ(m_site.events.size(), 1u);
    EXPECT_EQ(m_site.events[0].newValue, 1);
}

TEST_F(ZarnButtonCtrlTest, CaptureDecidesWhetherAReleaseCounts) {
    UseCodedStrip();
    Window();
    // Lost capture: the release changes nothing, the button stays pressed.
    Press();
    ReleaseCapture();
    Release();
    EXPECT_TRUE(m_site.events.empty());
    EXPECT_EQ(Shown().row, 6);

    // Another window holding the capture keeps it through the press; the release still ends
    // the click and frees the pointer.
    SetCapture(nullptr);
    Press(); // pressing an already pressed button changes nothing
    EXPECT_EQ(Shown().row, 6);
    QWidget other(&m_container);
    SetCapture(ui::HwndFromWidget(&other));
    Press();
    EXPECT_EQ(GetCapture(), ui::HwndFromWidget(&other));
    Release();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Shown().row, 4);
    ASSERT_EQ(m_site.events.size(), 1u);
    EXPECT_EQ(m_site.events[0].newValue, 1);
}

TEST_F(ZarnButtonCtrlTest, DisabledDrawsTheRightColumnAndFiresNothing) {
    UseCodedStrip();
    Put(DISPID_ENABLED, VARIANT::Bool(false));
    Window();
    EXPECT_EQ(Shown(), (Cell{1, 0}));
    Click();
    EXPECT_EQ(Shown(), (Cell{1, 4})) << "the click still toggles";
    EXPECT_TRUE(m_site.events.empty());
}

TEST_F(ZarnButtonCtrlTest, FocusRaisesEveryRowByOne) {
    UseCodedStrip();
    QLineEdit elsewhere(&m_container);
    elsewhere.move(40, 0);
    QWidget* w = FocusedWindow();
    EXPECT_EQ(Shown().row, 1);
    Press();
    EXPECT_EQ(Shown().row, 7);
    Release();
    EXPECT_EQ(Shown().row, 5);
    elsewhere.setFocus();
    ASSERT_FALSE(w->hasFocus());
    EXPECT_EQ(Shown().row, 4);
}

// The keyboard toggles a focused button as a focused push button is pressed: Space shows it held
// and toggles when let go, Enter toggles at once; neither reaches the dialog behind.
TEST_F(ZarnButtonCtrlTest, SpaceAndEnterToggleTheFocusedButton) {
    UseCodedStrip();
    QWidget* w = FocusedWindow();
    auto key = [w](QEvent::Type type, Qt::Key k, bool autoRepeat = false) {
        QKeyEvent e(type, k, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(w, &e);
        return e.isAccepted();
    };
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Space));
    EXPECT_EQ(Shown().row, 7) << "held down on its way on";
    key(QEvent::KeyPress, Qt::Key_Space, true);
    key(QEvent::KeyRelease, Qt::Key_Space, true);
    EXPECT_TRUE(m_site.events.empty()) << "a held key's repeats are no clicks";
    EXPECT_TRUE(key(QEvent::KeyRelease, Qt::Key_Space));
    EXPECT_EQ(Shown().row, 5);
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Return)) << "Enter stays with the focused toggle";
    EXPECT_EQ(Shown().row, 1);
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Enter));
    EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_Escape)) << "Escape is the dialog's";
    ASSERT_EQ(m_site.events.size(), 3u);
    EXPECT_EQ(m_site.events[0].newValue, 1);
    EXPECT_EQ(m_site.events[1].newValue, 0);
    EXPECT_EQ(m_site.events[2].newValue, 1);

    // The focus leaving while Space is held takes the press back: nothing toggles, nothing fires.
    QLineEdit elsewhere(&m_container);
    elsewhere.show();
    key(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(Shown().row, 3);
    elsewhere.setFocus();
    ASSERT_FALSE(w->hasFocus());
    key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(Shown().row, 4);
    EXPECT_EQ(m_site.events.size(), 3u);
}

TEST_F(ZarnButtonCtrlTest, LongSetsTheStateWithoutEventsAndReadingForgetsIt) {
    UseCodedStrip();
    Put(CZarnButtonCtrl::dispidLong, VARIANT::I4(5));
    EXPECT_EQ(Shown().row, 4);
    EXPECT_EQ(Get(CZarnButtonCtrl::dispidLong).lVal, 0);
    EXPECT_EQ(Shown().row, 0);
    Put(CZarnButtonCtrl::dispidLong, VARIANT::I4(0));
    EXPECT_EQ(Shown().row, 0);
    EXPECT_TRUE(m_site.events.empty());
}

TEST_F(ZarnButtonCtrlTest, StretchFillsTheControlWhileTheUnscaledCopyShowsNeighbours) {
    UseCodedStrip();
    const QImage stretched = Draw({34, 34}, {0, 0, 34, 34});
    EXPECT_EQ(CellOf(stretched.pixel(30, 30)), (Cell{0, 0}));

    Put(CZarnButtonCtrl::dispidControlSizeMode, VARIANT::I2(0));
    const QImage unscaled = Draw({34, 34}, {0, 0, 34, 34});
    EXPECT_EQ(CellOf(unscaled.pixel(5, 5)), (Cell{0, 0}));
    EXPECT_EQ(CellOf(unscaled.pixel(25, 5)), (Cell{1, 0}));
    EXPECT_EQ(CellOf(unscaled.pixel(5, 25)), (Cell{0, 1}));
}

TEST_F(ZarnButtonCtrlTest, FrameLandsAtTheOriginWhateverTheBounds) {
    UseCodedStrip();
    const QImage img = Draw({40, 40}, {10, 10, 27, 27});
    EXPECT_EQ(CellOf(img.pixel(2, 2)), (Cell{0, 0}));
    EXPECT_EQ(img.pixel(30, 30), qRgb(255, 255, 255));
}

TEST_F(ZarnButtonCtrlTest, RowsOfAStripWhoseHeightIsNotAMultipleOfEight) {
    // Each pixel row of a 35 x 100 strip has its own red, the right column full green.
    PICTDATA p;
    p.type = PICTYPE_BITMAP;
    p.width = 35;
    p.height = 100;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 35; ++x)
            p.pixels.push_back(qRgb(y, x < 17 ? 0 : 255, 0));
    ole::ComPtr<IPictureDisp> pic = OleCreatePicture(p);
    Put(CZarnButtonCtrl::dispidButtonBitMap, VARIANT::Object(VT_DISPATCH, pic.get()));
    Put(CZarnButtonCtrl::dispidControlSizeMode, VARIANT::I2(0));
    Put(DISPID_ENABLED, VARIANT::Bool(false));
    Put(CZarnButtonCtrl::dispidLong, VARIANT::I4(1));
    FocusedWindow();
    Press(); // DownToOff and focused: row 3
    const QImage img = Draw({17, 12}, {0, 0, 17, 12});
    EXPECT_EQ(qRed(img.pixel(0, 0)), 37) << "3 x 100 / 8, truncated";
    EXPECT_EQ(qGreen(img.pixel(0, 0)), 255) << "disabled column starts at x 17";
    EXPECT_EQ(qRed(img.pixel(0, 11)), 48) << "frames are 12 high";
}

struct InkSpan {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
InkSpan Ink(const QImage& img) {
    InkSpan s;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                s.left = std::min(s.left, x);
                s.right = std::max(s.right, x);
                s.top = std::min(s.top, y);
                s.bottom = std::max(s.bottom, y);
            }
    return s;
}

TEST_F(ZarnButtonCtrlTest, CaptionAlignment) {
    Put(CZarnButtonCtrl::dispidButtonBitMap, VARIANT::Object(VT_DISPATCH, nullptr));
    Put(DISPID_CAPTION, VARIANT::Str("MMM"));
    Put(DISPID_FORECOLOR, VARIANT::UI4(0));
    struct Case {
        const char* setting;
        int expectLeftNear, expectRightNear, expectCentreNear; // -1: not checked
    };
    const Case cases[] = {
        {"TA_RIGHT", -1, 120, -1}, {"TA_CENTER", -1, -1, 60}, {"ta_right", 0, -1, -1}, {"Center", 0, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Put(CZarnButtonCtrl::dispidTextAllignmentHorizontal, VARIANT::Str(c.setting));
        const InkSpan ink = Ink(Draw({120, 30}, {0, 0, 120, 30}));
        ASSERT_GE(ink.right, 0) << "caption drawn";
        if (c.expectLeftNear >= 0) {
            EXPECT_LE(ink.left, c.expectLeftNear + 3);
        }
        if (c.expectRightNear >= 0) {
            EXPECT_GE(ink.right, c.expectRightNear - 4);
        }
        if (c.expectCentreNear >= 0) {
            EXPECT_NEAR((ink.left + ink.right) / 2, c.expectCentreNear, 3);
        }
    }
}

TEST_F(ZarnButtonCtrlTest, CaptionTallerThanTheControlIsClippedToTheBounds) {
    Put(CZarnButtonCtrl::dispidButtonBitMap, VARIANT::Object(VT_DISPATCH, nullptr));
    Put(DISPID_CAPTION, VARIANT::Str("Hg"));
    Put(DISPID_FORECOLOR, VARIANT::UI4(0));
    FONTDESC big;
    big.face = "DejaVu Sans";
    big.points = 36;
    ole::ComPtr<IFontDisp> font = OleCreateFont(big);
    Put(DISPID_FONT, VARIANT::Object(VT_DISPATCH, font.get()));
    const QImage img = Draw({80, 40}, {0, 10, 80, 20});
    const InkSpan ink = Ink(img);
    ASSERT_GE(ink.bottom, 0) << "the middle of the text shows";
    EXPECT_GE(ink.top, 10);
    EXPECT_LT(ink.bottom, 20);
}

TEST_F(ZarnButtonCtrlTest, SizeToBitmapAsksForOneFrame) {
    Put(CZarnButtonCtrl::dispidControlSizeMode, VARIANT::I2(0));
    EXPECT_EQ(m_ctl->GetInitialSize(), (SIZE{17, 17}));
}

TEST_F(ZarnButtonCtrlTest, PersistedStateRoundTrips) {
    UseCodedStrip();
    Put(CZarnButtonCtrl::dispidTextAllignmentHorizontal, VARIANT::Str("TA_RIGHT"));
    Put(CZarnButtonCtrl::dispidButtonStyle, VARIANT::Str("CHECKBOX"));
    Put(CZarnButtonCtrl::dispidControlSizeMode, VARIANT::I2(0));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(m_ctl->Save(bytes), S_OK);
    auto values = ole::ParsePropStream(bytes);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->at(std::string(ole::kPropVersion)).ulVal, 0x00010000u);

    TestCtrl* other = new TestCtrl;
    ASSERT_EQ(other->Load(bytes), S_OK);
    VARIANT v;
    other->Invoke(CZarnButtonCtrl::dispidTextAllignmentHorizontal, DISPATCH_PROPERTYGET, {}, &v);
    EXPECT_EQ(v.bstrVal, "TA_RIGHT");
    other->Invoke(CZarnButtonCtrl::dispidButtonStyle, DISPATCH_PROPERTYGET, {}, &v);
    EXPECT_EQ(v.bstrVal, "CHECKBOX");
    other->Invoke(CZarnButtonCtrl::dispidControlSizeMode, DISPATCH_PROPERTYGET, {}, &v);
    EXPECT_EQ(v.iVal, 0);
    ASSERT_NE(other->GetButtonBitMap(), nullptr);
    EXPECT_EQ(other->GetButtonBitMap()->Data()->pixels, CodedStrip(34, 136).pixels);
    other->Release();
}

TEST_F(ZarnButtonCtrlTest, MissingItemsLeaveFieldsAndBadStreamsAreRefused) {
    Put(CZarnButtonCtrl::dispidTextAllignmentHorizontal, VARIANT::Str("TA_LEFT"));
    Put(CZarnButtonCtrl::dispidButtonStyle, VARIANT::Str("CHECKBOX"));
    Put(CZarnButtonCtrl::dispidControlSizeMode, VARIANT::I2(0));
    IPictureDisp* before = m_ctl->GetButtonBitMap();

    ole::PropStreamWriter w;
    w.Add(ole::kPropVersion, VARIANT::UI4(0x00010000));
    w.Add("Caption", VARIANT::Str("Rec"));
    ASSERT_EQ(m_ctl->Load(w.Bytes()), S_OK);
    EXPECT_EQ(m_ctl->InternalGetText(), "Rec");
    EXPECT_EQ(Get(CZarnButtonCtrl::dispidTextAllignmentHorizontal).bstrVal, "TA_LEFT");
    EXPECT_EQ(Get(CZarnButtonCtrl::dispidButtonStyle).bstrVal, "CHECKBOX");
    EXPECT_EQ(Get(CZarnButtonCtrl::dispidControlSizeMode).iVal, 0);
    EXPECT_EQ(m_ctl->GetButtonBitMap(), before);

    std::vector<uint8_t> good;
    ASSERT_EQ(m_ctl->Save(good), S_OK);
    for (size_t cut : {size_t{0}, size_t{3}, good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> bad(good.begin(), good.begin() + cut);
        EXPECT_TRUE(FAILED(m_ctl->Load(bad)));
    }
    std::vector<uint8_t> corrupt = good;
    corrupt[0] ^= 0xFF;
    EXPECT_TRUE(FAILED(m_ctl->Load(corrupt)));
    EXPECT_EQ(Get(CZarnButtonCtrl::dispidButtonStyle).bstrVal, "CHECKBOX");
}

TEST_F(ZarnButtonCtrlTest, ControlsShareTheOneDefaultStrip) {
    TestCtrl* second = new TestCtrl;
    ASSERT_EQ(second->InitNew(), S_OK);
    ASSERT_NE(second->GetButtonBitMap(), nullptr);
    EXPECT_EQ(second->GetButtonBitMap()->Data(), m_ctl->GetButtonBitMap()->Data());
    const QImage before = Draw17();
    second->Release();
    EXPECT_EQ(Draw17(), before);
}

} // namespace
