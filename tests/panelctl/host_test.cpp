// The panel controls as a host meets them: the library registered in this process's registry,
// a dialog template creating all four kinds by class id, real pointer, key and wheel input on
// their windows, and the dialog's event sink table receiving what they raise.

#include "app/ControlWrappers.h"
#include "ole/create.h"
#include "ole/registry.h"
#include "panelctl/PadGrid.h"
#include "ui/gdi.h"
#include "ui/resource.h"
#include "ui/template.h"
#include "ui/wnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLibrary>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// These ids have to match the items of dialog template 300, because the fixture looks each one up
// right after creating the dialog. kButtonNoRow and kText have no row in the sink table, which the
// test for unanswered events relies on.
constexpr int kButton = 2001, kPad = 2002, kText = 2003, kSwitch = 2004, kButtonNoRow = 2005,
              kSwitchDisabled = 2006;
// ShownCell finds the point by exact comparison with this colour, so it has to equal what the pad
// paints with; a near match would read as no point at all.
const QColor kPointColor(255, 214, 40);

// The host's own rule for the cell of a coordinate.
short HostPadCell(double t) {
    // Truncation, not rounding, picks the cell: 25 gives 3 + 2.5 = 5.5 and so cell 5, -15 gives
    // 1.5 and so cell 1. There is no clamping here, so a coordinate far enough out yields a cell
    // off the grid.
    return static_cast<short>(std::trunc(3.0 + t * static_cast<double>(0.1f)));
}

// Arguments go to Invoke in the order the caller writes them, and the HRESULT comes back unchecked
// so that tests can also assert on refused calls.
HRESULT Call(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result = nullptr) {
    return d->Invoke(id, flags, args, result);
}

// Stands in for the program's dialog: each handler first writes the event down as text and then,
// while echo is on, answers into the control that raised it. Were such an answer to raise an event
// itself, the handler would be entered again and the extra entry would break the exact lists the
// tests compare.
class PanelTestDlg : public CDialog {
public:
    PanelTestDlg() : CDialog(300) {}

    std::vector<std::string> events;
    bool echo = true; // answer like the program does: SetPoint and Value back into the control

    // Gives null for an id the dialog lacks.
    IOleControlObject* Control(int id) const {
        CWnd* w = GetDlgItem(id);
        return w ? w->GetControlUnknown() : nullptr;
    }
    QWidget* Window(int id) const {
        CWnd* w = GetDlgItem(id);
        return w ? ui::WidgetFromHwnd(w->GetSafeHwnd()) : nullptr;
    }

    void OnClickButton() { events.push_back("click"); }
    // The two values arrive in the pad's units and go back as cells. For example, "pad 0 25 -15"
    // is answered with method 3 and the arguments 1, 5, 1.
    void OnPadEvent(short unused, short a, short b) {
        events.push_back("pad " + std::to_string(unused) + " " + std::to_string(a) + " " + std::to_string(b));
        if (echo)
            Call(Control(kPad), 3, DISPATCH_METHOD,
                 {VARIANT::I2(1), VARIANT::I2(HostPadCell(a)), VARIANT::I2(HostPadCell(b))});
    }
    // Puts the very value it was told back into the control, so a stepping test also covers a
    // property put arriving while the control is still raising its event.
    void OnSwitchEvent(long unused, long value) {
        events.push_back("switch " + std::to_string(unused) + " " + std::to_string(value));
        if (echo)
            Call(Control(kSwitch), 1, DISPATCH_PROPERTYPUT, {VARIANT::I4(static_cast<int32_t>(value))});
    }
    void OnDisabledSwitchEvent(long, long value) {
        events.push_back("disabled switch " + std::to_string(value));
    }

    // The panel picture behind the controls, as the program paints it: here one plain colour.
    static inline const QColor kPanel{200, 40, 160};

protected:
    void OnPaint() override {
        CPaintDC dc(this);
        // The rectangle is far larger than the dialog, so the whole client area gets the colour
        // whatever size the template maps to.
        dc.Painter()->fillRect(QRect(0, 0, 10000, 10000), kPanel);
    }
    // Ties a control id and an event's dispatch id to a handler. An event whose pair is not listed
    // here is dropped without an error.
    std::span<const EventSinkRow> GetEventSinkMap() const override {
        // Static because the returned span only points at the rows; a local array would be gone by
        // the time the caller reads it.
        static const EventSinkRow rows[] = {
            ON_EVENT(PanelTestDlg, kButton, DISPID_CLICK, OnClickButton),
            ON_EVENT(PanelTestDlg, kPad, 1, OnPadEvent),
            ON_EVENT(PanelTestDlg, kSwitch, 1, OnSwitchEvent),
            ON_EVENT(PanelTestDlg, kSwitchDisabled, 1, OnDisabledSwitchEvent),
        };
        return rows;
    }
};

// Loads and registers the control library once per test suite, not once per test. PanelDialog
// inherits these static functions, so its suite loads and registers again for itself.
class PanelCtlLibrary : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_lib = new QLibrary(QStringLiteral(PANELCTL_LIBRARY));
        ASSERT_TRUE(s_lib->load()) << s_lib->errorString().toStdString();
        // The entry point is looked up by its plain exported name. A missing export gives null,
        // which the next assertion catches before the call.
        auto reg = reinterpret_cast<DllRegisterServerFn>(s_lib->resolve("DllRegisterServer"));
        ASSERT_NE(reg, nullptr);
        ASSERT_EQ(reg(), S_OK);
    }
    static void TearDownTestSuite() {
        delete s_lib; // leaves the library loaded: controls of this process may still use it
        s_lib = nullptr;
    }
    // Looks the export up anew on each use and does not check it, so the name must be one the
    // library exports and Fn must match its real signature.
    template <class Fn> static Fn Entry(const char* name) {
        return reinterpret_cast<Fn>(s_lib->resolve(name));
    }
    static QLibrary* s_lib;
};
QLibrary* PanelCtlLibrary::s_lib = nullptr;

// Checks each class in both directions, class id to entry and program id to class id, then checks
// that unregistering removes both.
TEST_F(PanelCtlLibrary, RegistersEveryClassForThisLibraryAndUnregistersThem) {
    const std::pair<CLSID, const char*> classes[] = {
        {panelctl::CLSID_VornButton, "PANELCTL.VornButton.1"},
        {panelctl::CLSID_Padrix, "PANELCTL.Padrix.1"},
        {panelctl::CLSID_Vorntext, "PANELCTL.Vorntext.1"},
        {panelctl::CLSID_ZarnSWButton, "PANELCTL.ZarnSWButton.1"},
    };
    for (const auto& [clsid, progId] : classes) {
        SCOPED_TRACE(progId);
        const auto entry = ole::CurrentRegistry().FindClass(clsid);
        ASSERT_TRUE(entry.has_value());
        // Compared as text, so the library has to register itself under the same spelling of the
        // path that it was loaded by.
        EXPECT_EQ(entry->library, PANELCTL_LIBRARY);
        EXPECT_EQ(entry->progId, progId);
        EXPECT_EQ(entry->threadingModel, "Apartment");
        EXPECT_TRUE(entry->control);
        EXPECT_FALSE(entry->typeName.empty());
        EXPECT_EQ(ole::CurrentRegistry().ClassFromProgId(progId), clsid);
    }
    ASSERT_EQ(Entry<DllUnregisterServerFn>("DllUnregisterServer")(), S_OK);
    for (const auto& [clsid, progId] : classes) {
        EXPECT_FALSE(ole::CurrentRegistry().FindClass(clsid).has_value()) << progId;
        EXPECT_FALSE(ole::CurrentRegistry().ClassFromProgId(progId).has_value()) << progId;
    }
    // The registry is shared by the whole process and the suite registers only once, so the
    // classes must be put back: a later test of this same suite creates a dialog full of them.
    ASSERT_EQ(Entry<DllRegisterServerFn>("DllRegisterServer")(), S_OK);
}

TEST_F(PanelCtlLibrary, ServesOnlyItsOwnClassesAndStaysLoadedWhileAControlLives) {
    auto get = Entry<DllGetClassObjectFn>("DllGetClassObject");
    auto canUnload = Entry<DllCanUnloadNowFn>("DllCanUnloadNow");
    ole::ComPtr<IClassFactory> factory;
    // A refused request must also leave the out pointer null, which the next line checks.
    EXPECT_EQ(get(CLSID_ZarnButtonCtrl, IID_IClassFactory, factory.put_void()), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(factory);

    ASSERT_EQ(get(panelctl::CLSID_Padrix, IID_IClassFactory, factory.put_void()), S_OK);
    ole::ComPtr<IOleControlObject> pad;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOleControlObject, pad.put_void()), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    pad.reset();
    // The factory is still held here, so only the control's life counts towards keeping the
    // library loaded. A control left alive by another test would also spoil this expectation.
    EXPECT_EQ(canUnload(), S_OK);
}

// Gives each test a fresh dialog from template 300, along with helpers that read the controls'
// pixels and send them input.
class PanelDialog : public PanelCtlLibrary {
protected:
    void SetUp() override {
        // Must come before Create, which needs the module to find the dialog template in.
        ui::SetCurrentResourceModule({":/panelctltest"});
        dlg = std::make_unique<PanelTestDlg>();
        ASSERT_TRUE(dlg->Create());
        // Proves that every control exists, so the helpers and tests below can use Window and
        // Control without checking for null.
        for (int id : {kButton, kPad, kText, kSwitch, kButtonNoRow, kSwitchDisabled})
            ASSERT_NE(dlg->Window(id), nullptr) << id;
    }
    // Runs even when SetUp failed part way, hence the check for null. The window goes first, while
    // the object that receives its events still exists.
    void TearDown() override {
        if (dlg)
            dlg->DestroyWindow();
        dlg.reset();
    }
    // Renders the widget on request, so no test has to wait for a paint. The fixed pixel format
    // lets two grabs be compared directly with ==.
    QImage Grab(int id) const {
        return dlg->Window(id)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QPoint Centre(int id) const { return dlg->Window(id)->rect().center(); }

    // Where the pad shows its point, as the cell the point's pixels lie in; (-1, -1) if none.
    std::pair<int, int> ShownCell() const {
        const QImage img = Grab(kPad);
        // Starts empty, and uniting an empty rectangle with a pixel gives just that pixel. The box
        // therefore ends up as the tightest one around all point-coloured pixels.
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (QColor(img.pixel(x, y)) == kPointColor)
                    box |= QRect(x, y, 1, 1);
        if (box.isEmpty())
            return {-1, -1};
        const panelctl::PadAxis across{img.width()}, down{img.height()};
        // Takes the cell from the top left corner of the box; the checks on the bottom right
        // corner then show that the point does not spill into a neighbour.
        const int a = across.CellAt(box.left()), b = down.CellAt(box.top());
        // The point fills one cell only.
        EXPECT_EQ(across.CellAt(box.right()), a);
        EXPECT_EQ(down.CellAt(box.bottom()), b);
        return {a, b};
    }
    // Takes the middle between a cell's start and the next cell's start. For the last cell, 6,
    // that needs CellStart(7), which is the pad's full length. On a pad 102 pixels wide, cell 0
    // runs from 0 to 13 and its middle is 7.
    QPoint InCell(int a, int b) const {
        const QWidget* w = dlg->Window(kPad);
        const panelctl::PadAxis across{w->width()}, down{w->height()};
        return {(across.CellStart(a) + across.CellStart(a + 1)) / 2,
                (down.CellStart(b) + down.CellStart(b + 1)) / 2};
    }
    // A delta of 120 is one notch upwards and -120 one notch downwards. The event is delivered
    // before sendEvent returns, so the caller can check the result at once.
    void Wheel(int id, int delta) {
        QWidget* w = dlg->Window(id);
        const QPointF at = QPointF(Centre(id));
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    VARIANT Value(int id) const {
        VARIANT v;
        // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
        // After a failure the caller gets the variant as the call left it.
        EXPECT_EQ(Call(dlg->Control(id), 1, DISPATCH_PROPERTYGET, {}, &v), S_OK);
        return v;
    }

    std::unique_ptr<PanelTestDlg> dlg;
};

TEST_F(PanelDialog, ControlsKeepTheirTemplateRectangles) {
    // Template rectangles are in dialog units, which scale with the dialog's font, so the base has
    // to come from the same face and size as the template's.
    const SIZE base = ui::DialogBaseUnits("MS Sans Serif", 8);
    const std::pair<int, RECT> items[] = {{kButton, {10, 10, 29, 21}},
                                          {kPad, {40, 10, 108, 52}},
                                          {kText, {10, 70, 38, 78}},
                                          {kSwitch, {50, 69, 65, 80}}};
    for (const auto& [id, dlu] : items) {
        const RECT px = ui::MapDialogRect(dlu, base);
        // Built from width and height because QRect counts its right and bottom edges as inside,
        // whereas RECT does not. The button's 10 to 29 is 19 units wide.
        EXPECT_EQ(dlg->Window(id)->geometry(), QRect(px.left, px.top, px.Width(), px.Height())) << id;
    }
}

TEST_F(PanelDialog, ButtonRaisesClickOncePerCompletedClick) {
    QWidget* button = dlg->Window(kButton);
    QTest::mouseClick(button, Qt::LeftButton, {}, Centre(kButton));
    EXPECT_THAT(dlg->events, ElementsAre("click"));

    // Pressed, dragged off and released elsewhere: no click.
    dlg->events.clear();
    QTest::mousePress(button, Qt::LeftButton, {}, Centre(kButton));
    // The move and the release go straight to the button although the position lies outside it, as
    // they would with the pointer captured during a press.
    QTest::mouseMove(button, QPoint(button->width() + 20, Centre(kButton).y()));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width() + 20, Centre(kButton).y()));
    EXPECT_THAT(dlg->events, IsEmpty());

    // The keyboard clicks a focused button as well.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_THAT(dlg->events, ElementsAre("click", "click"));
}

TEST_F(PanelDialog, ButtonLetsThePanelPictureShowAndBevelsUnderThePointer) {
    const QRect at = dlg->Window(kButton)->geometry();
    const auto panelShare = [&] {
        // Grabs the dialog and cuts out the button's area, because the panel colour comes from the
        // dialog's own painting; a grab of the button alone would not show what lies behind it.
        const QImage img = dlg->Widget()->grab(at).toImage();
        int panel = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                panel += QColor(img.pixel(x, y)) == PanelTestDlg::kPanel;
        return static_cast<double>(panel) / (img.width() * img.height());
    };
    // Exact equality is fine here: when every pixel counts, an integer is divided by itself.
    EXPECT_EQ(panelShare(), 1.0) << "an idle button draws nothing over the label";
    const QPointF centre(Centre(kButton));
    // The enter event is made by hand, so hovering does not depend on where the real pointer is.
    QEnterEvent enter(centre, centre, centre);
    QApplication::sendEvent(dlg->Window(kButton), &enter);
    const double hovered = panelShare();
    EXPECT_LT(hovered, 1.0) << "a bevel shows it is a button";
    EXPECT_GT(hovered, 0.5) << "the label still shows through";
}

TEST_F(PanelDialog, EventsWithoutARowReachNothing) {
    // This button raises its click like the other one, but no sink row names its id.
    QTest::mouseClick(dlg->Window(kButtonNoRow), Qt::LeftButton, {}, Centre(kButtonNoRow));
    QTest::mouseClick(dlg->Window(kText), Qt::LeftButton, {}, Centre(kText));
    EXPECT_THAT(dlg->events, IsEmpty());
}

TEST_F(PanelDialog, PadPickReportsTheCellsValueInSoundUnits) {
    // The pad shows no point until method 1 has been called, so without this the ShownCell check
    // at the end would find nothing.
    ASSERT_EQ(Call(dlg->Control(kPad), 1, DISPATCH_METHOD, {}), S_OK);
    QWidget* pad = dlg->Window(kPad);
    // A cell's value is -25 + 10 * cell, so column 5, row 1 is reported as 25 and -15.
    QTest::mouseClick(pad, Qt::LeftButton, {}, InCell(5, 1));
    QTest::mouseClick(pad, Qt::LeftButton, {}, InCell(3, 3));
    QTest::mouseClick(pad, Qt::LeftButton, {}, InCell(0, 6));
    // The handler's SetPoint answer raised nothing more, and the pad shows the host's answer.
    EXPECT_THAT(dlg->events, ElementsAre("pad 0 25 -15", "pad 0 5 5", "pad 0 -25 35"));
    EXPECT_EQ(ShownCell(), std::make_pair(0, 6));
}

TEST_F(PanelDialog, PadDragReportsEachNewCellAndHoldsTheEdgeOffThePad) {
    QWidget* pad = dlg->Window(kPad);
    QTest::mousePress(pad, Qt::LeftButton, {}, InCell(0, 0));
    QTest::mouseMove(pad, InCell(1, 0));
    QTest::mouseMove(pad, InCell(1, 0) + QPoint(1, 1)); // same cell: nothing new
    QTest::mouseMove(pad, InCell(6, 6));
    // Beyond both edges the position is held to cell (6, 6), which was already reported, so no
    // event follows.
    QTest::mouseMove(pad, QPoint(pad->width() + 30, pad->height() + 30));
    // Left of the pad the column is held at 0 while the row is still followed: column 0, row 2 is
    // reported as -25 and -5.
    QTest::mouseMove(pad, QPoint(-30, InCell(0, 2).y()));
    QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(-30, InCell(0, 2).y()));
    QTest::mouseMove(pad, InCell(4, 4)); // released: moving picks nothing
    EXPECT_THAT(dlg->events, ElementsAre("pad 0 -25 -25", "pad 0 -15 -25", "pad 0 35 35", "pad 0 -25 -5"));
}

TEST_F(PanelDialog, PadArrowKeysPickTheNeighbouringCellUpToTheEdge) {
    QWidget* pad = dlg->Window(kPad);
    Call(dlg->Control(kPad), 1, DISPATCH_METHOD, {});
    Call(dlg->Control(kPad), 3, DISPATCH_METHOD, {VARIANT::I2(1), VARIANT::I2(5), VARIANT::I2(1)});
    pad->setFocus();
    // Starting at cell (5, 1), the first Right reaches column 6 and the next two do nothing. The
    // first Up reaches row 0 and the second does nothing, then Left goes back to column 5. Six
    // keys thus raise three events.
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_Up, Qt::Key_Left})
        QTest::keyClick(pad, k);
    // Up runs against the second axis; past the edge a key picks nothing.
    EXPECT_THAT(dlg->events, ElementsAre("pad 0 35 -15", "pad 0 35 -25", "pad 0 25 -25"));
}

// Between cells (the source at 0, 0 sits on no cell's middle), an arrow moves one axis only, to
// the next cell that way, and reports the other where it is.
TEST_F(PanelDialog, PadArrowKeysStepOneAxisFromTheExactPlace) {
    QWidget* pad = dlg->Window(kPad);
    Call(dlg->Control(kPad), 1, DISPATCH_METHOD, {});
    // With the echo on, the first answer would move the pad to a whole cell and the later keys
    // would no longer start from 0, 0.
    dlg->echo = false;
    Call(dlg->Control(kPad), 3, DISPATCH_METHOD, {VARIANT::I2(1), VARIANT::I2(3), VARIANT::I2(3)});
    // Method 4 sets the exact place in the pad's own units, where method 3 takes cells. The short
    // call after it must fail without disturbing that place.
    ASSERT_EQ(Call(dlg->Control(kPad), 4, DISPATCH_METHOD, {VARIANT::I2(0), VARIANT::I2(0)}), S_OK);
    EXPECT_EQ(Call(dlg->Control(kPad), 4, DISPATCH_METHOD, {VARIANT::I2(0)}), DISP_E_BADPARAMCOUNT);
    pad->setFocus();
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up})
        QTest::keyClick(pad, k);
    // Down reports 0 and 5, not -5 and 5: without an answer from the host, a pick does not move
    // the place the next key starts from.
    EXPECT_THAT(dlg->events, ElementsAre("pad 0 5 0", "pad 0 -5 0", "pad 0 0 5", "pad 0 0 -5"));
}

TEST_F(PanelDialog, PadShowsThePointAtTheCellsSetPointNamesOnceActivated) {
    IOleControlObject* pad = dlg->Control(kPad);
    // The call succeeds before activation, but nothing is drawn for it yet.
    ASSERT_EQ(Call(pad, 3, DISPATCH_METHOD, {VARIANT::I2(1), VARIANT::I2(5), VARIANT::I2(1)}), S_OK);
    EXPECT_EQ(ShownCell(), std::make_pair(-1, -1)) << "not activated yet";

    VARIANT result;
    ASSERT_EQ(Call(pad, 1, DISPATCH_METHOD, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I2);
    struct Case {
        short a, b;
        std::pair<int, int> shown;
    };
    // The program sends -3 to 9 over its nominal range; the grid holds 0 to 6.
    const Case cases[] = {{5, 1, {5, 1}},  {3, 3, {3, 3}},  {0, 6, {0, 6}},
                          {-3, 9, {0, 6}}, {9, -3, {6, 0}}, {7, 2, {6, 2}}};
    // Each axis is held to the grid on its own, so (7, 2) shows at (6, 2) and (9, -3) at (6, 0).
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
        ASSERT_EQ(
            Call(pad, 3, DISPATCH_METHOD, {VARIANT::I2(1), VARIANT::I2(c.a), VARIANT::I2(c.b)}, &result),
            S_OK);
        EXPECT_EQ(result.vt, VT_BOOL);
        EXPECT_EQ(ShownCell(), c.shown);
    }
    EXPECT_THAT(dlg->events, IsEmpty()) << "SetPoint raises nothing";
    EXPECT_EQ(Call(pad, 3, DISPATCH_METHOD, {VARIANT::I2(1), VARIANT::I2(2)}), DISP_E_BADPARAMCOUNT);
    // The refused call changed nothing: the point is still where the last case, (7, 2), put it.
    EXPECT_EQ(ShownCell(), std::make_pair(6, 2));
}

TEST_F(PanelDialog, SwitchStepsByArrowWheelAndKeysAndRaisesNothingWhenSet) {
    QWidget* sw = dlg->Window(kSwitch);
    // Both points lie three pixels in from the right edge, one near the top and one near the
    // bottom, to hit the up and the down arrow.
    const QPoint up(sw->width() - 3, 3), down(sw->width() - 3, sw->height() - 3);
    QTest::mouseClick(sw, Qt::LeftButton, {}, up);
    QTest::mouseClick(sw, Qt::LeftButton, {}, up);
    QTest::mouseClick(sw, Qt::LeftButton, {}, down);
    // One notch down takes the value from 1 to 0, and the Up key below then brings it back to 1.
    Wheel(kSwitch, -120);
    sw->setFocus();
    QTest::keyClick(sw, Qt::Key_Up);
    EXPECT_THAT(dlg->events,
                ElementsAre("switch 0 1", "switch 0 2", "switch 0 1", "switch 0 0", "switch 0 1"));
    EXPECT_EQ(Value(kSwitch).lVal, 1);

    // The program's value is held and shown as it is, beyond the stepping range too.
    dlg->events.clear();
    // A put is not clamped, unlike stepping: 1000 must read back as 1000.
    for (int32_t v : {60, -12, 1000}) {
        ASSERT_EQ(Call(dlg->Control(kSwitch), 1, DISPATCH_PROPERTYPUT, {VARIANT::I4(v)}), S_OK);
        EXPECT_EQ(Value(kSwitch).lVal, v);
    }
    EXPECT_THAT(dlg->events, IsEmpty());

    // Stepping keeps the value in range: from 60 up is nothing, down is 59.
    Call(dlg->Control(kSwitch), 1, DISPATCH_PROPERTYPUT, {VARIANT::I4(60)});
    // Up and the wheel notch both run against the upper end of 60 and raise nothing, so the one
    // event left is from Down.
    QTest::keyClick(sw, Qt::Key_Up);
    Wheel(kSwitch, 120);
    QTest::keyClick(sw, Qt::Key_Down);
    EXPECT_THAT(dlg->events, ElementsAre("switch 0 59"));
}

// The size the widest value fits at is measured ahead of the first paint, on a thread of its
// own: the switch then shows each value exactly as when that size is measured as it paints.
TEST_F(PanelDialog, ASwitchMeasuredAheadDrawsAsOneMeasuredAsItPaints) {
    QWidget* sw = dlg->Window(kSwitch);
    const QSize made = sw->size();
    // Taken at the size the switch was created with, before any resize, so these pictures rest on
    // the measurement made ahead.
    std::vector<QImage> ahead;
    for (int32_t v : {-60, 5, 1000}) {
        ASSERT_EQ(Call(dlg->Control(kSwitch), 1, DISPATCH_PROPERTYPUT, {VARIANT::I4(v)}), S_OK);
        ahead.push_back(Grab(kSwitch));
    }
    // Another size measures again as it paints; back at the first, so does the first size.
    sw->resize(made.width() + 9, made.height() + 5);
    // The grab forces a paint at the other size, so that returning to the first size has to
    // measure again rather than reuse what was there.
    const QImage other = Grab(kSwitch);
    sw->resize(made);
    size_t i = 0;
    for (int32_t v : {-60, 5, 1000}) {
        SCOPED_TRACE(v);
        ASSERT_EQ(Call(dlg->Control(kSwitch), 1, DISPATCH_PROPERTYPUT, {VARIANT::I4(v)}), S_OK);
        EXPECT_EQ(Grab(kSwitch), ahead[i++]);
    }
    // Guards the test itself: had the resize had no effect, the comparisons above would prove
    // nothing.
    EXPECT_NE(other.size(), ahead[0].size());
}

// Switches made together measure ahead once for each font and field they share: one of another
// size takes no measurement but its own, and each shows its values as when measured as it paints.
TEST_F(PanelCtlLibrary, SwitchesMadeTogetherShareAMeasurementOnlyForTheSameField) {
    ui::SetCurrentResourceModule({":/panelctltest"});
    class TwoSizes : public CDialog {
    public:
        TwoSizes() : CDialog(301) {}
        // Neither helper checks for a missing item, so every id used below has to exist in the
        // template.
        QWidget* Window(int id) const { return ui::WidgetFromHwnd(GetDlgItem(id)->GetSafeHwnd()); }
        IOleControlObject* Control(int id) const { return GetDlgItem(id)->GetControlUnknown(); }
    } dlg;
    ASSERT_TRUE(dlg.Create());
    constexpr int kSmall = 2101, kLarge = 2102, kSmallToo = 2103;
    // The test only means something if the template really holds two sizes, with two switches
    // sharing one of them.
    ASSERT_NE(dlg.Window(kSmall)->size(), dlg.Window(kLarge)->size());
    ASSERT_EQ(dlg.Window(kSmall)->size(), dlg.Window(kSmallToo)->size());
    const auto grab = [&](int id) {
        return dlg.Window(id)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto show = [&](int id, int32_t v) {
        EXPECT_EQ(Call(dlg.Control(id), 1, DISPATCH_PROPERTYPUT, {VARIANT::I4(v)}), S_OK);
        return grab(id);
    };
    for (int id : {kLarge, kSmallToo, kSmall}) {
        SCOPED_TRACE(id);
        QWidget* sw = dlg.Window(id);
        const QSize made = sw->size();
        // The first pictures of each switch are taken before it is resized; the same values are
        // drawn again after the detour through another size and must match pixel for pixel.
        const QImage widest = show(id, -60), shorter = show(id, 5);
        sw->resize(made.width() + 9, made.height() + 5);
        grab(id);
        sw->resize(made);
        EXPECT_EQ(show(id, -60), widest);
        EXPECT_EQ(show(id, 5), shorter);
    }
    // Takes the window down while the dialog object on the stack is still complete.
    dlg.DestroyWindow();
}

TEST_F(PanelDialog, HeldArrowRepeatsUntilReleased) {
    QWidget* sw = dlg->Window(kSwitch);
    const QPoint down(sw->width() - 3, sw->height() - 3);
    QTest::mousePress(sw, Qt::LeftButton, {}, down);
    // Runs the event loop until the repeat has produced three events, so the test depends on no
    // exact repeat rate, only on the five second limit.
    QTRY_VERIFY_WITH_TIMEOUT(dlg->events.size() >= 3, 5000);
    QTest::mouseRelease(sw, Qt::LeftButton, {}, down);
    const size_t released = dlg->events.size();
    // Keeps the event loop running for a while, so a repeat that outlived the release would get
    // its chance to show up.
    QTest::qWait(600);
    EXPECT_EQ(dlg->events.size(), released);
    // The switch starts at 0 and each event is one step down, so after n events the last must
    // report -n: three events end in "switch 0 -3".
    EXPECT_EQ(dlg->events.back(), "switch 0 " + std::to_string(-static_cast<int>(released)));
}

TEST_F(PanelDialog, SwitchStoredDisabledIgnoresTheUser) {
    QWidget* sw = dlg->Window(kSwitchDisabled);
    QTest::mouseClick(sw, Qt::LeftButton, {}, QPoint(sw->width() - 3, 3));
    Wheel(kSwitchDisabled, 120);
    QTest::keyClick(sw, Qt::Key_Up);
    // This switch does have a sink row, so an empty list means that it raised nothing, not that an
    // event was dropped.
    EXPECT_THAT(dlg->events, IsEmpty());
    EXPECT_EQ(Value(kSwitchDisabled).lVal, 0);
}

TEST_F(PanelDialog, ReadOutKeepsItsStoredFontAndShowsTheNumberInDecimal) {
    IOleControlObject* text = dlg->Control(kText);
    VARIANT font;
    ASSERT_EQ(Call(text, DISPID_FONT, DISPATCH_PROPERTYGET, {}, &font), S_OK);
    ole::ComPtr<IFontDisp> fd;
    ASSERT_TRUE(font.punkVal);
    ASSERT_EQ(font.punkVal->QueryInterface(IID_IFontDisp, fd.put_void()), S_OK);
    EXPECT_EQ(fd->Desc().face, "新細明體");
    EXPECT_EQ(fd->Desc().charset, 136);
    EXPECT_DOUBLE_EQ(fd->Desc().points, 8.25);

    // Measures with a font built from the control's own description, so the expected widths follow
    // whatever font the system really supplies for it.
    const QFontMetrics metrics(CFont(fd->Desc()).Font());
    // Taken before any number is set, to be compared at the end with a read-out that was set to 0.
    const QImage blank = Grab(kText);
    // Counts the columns from the first to the last one holding a pixel unlike the background; ink
    // in columns 4 to 9 gives 6, and no ink gives 0. The background is read at pixel (1, 1), which
    // the text must therefore leave free.
    const auto inkWidth = [&](const QImage& img) {
        const QRgb back = img.pixel(1, 1);
        int left = img.width(), right = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != back) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right < left ? 0 : right - left + 1;
    };
    // Covers one to three digits and both signs, so a dropped minus or digit shows up as a width
    // that is off. The two pixels of slack allow for differences in how glyph edges are drawn.
    for (short n : {0, 7, -7, 60, -60, 123}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(Call(text, 1, DISPATCH_METHOD, {VARIANT::I2(n)}), S_OK);
        const QImage img = Grab(kText);
        // The ink spans what the font draws for the decimal text.
        EXPECT_NEAR(inkWidth(img), metrics.boundingRect(QString::number(n)).width(), 2);
    }
    // Same width, other digits: what is shown is the number, not only its length.
    Call(text, 1, DISPATCH_METHOD, {VARIANT::I2(12)});
    const QImage twelve = Grab(kText);
    Call(text, 1, DISPATCH_METHOD, {VARIANT::I2(21)});
    EXPECT_NE(Grab(kText), twelve);
    Call(text, 1, DISPATCH_METHOD, {VARIANT::I2(0)});
    EXPECT_EQ(Grab(kText), blank) << "a new read-out shows 0";
    EXPECT_THAT(dlg->events, IsEmpty());
}

} // namespace
