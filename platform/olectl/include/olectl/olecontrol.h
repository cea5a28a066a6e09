#pragma once
// The control base every control of the component model derives from: stock properties,
// dispatch map, events, persistence through the PX_ exchange, a window (a QWidget child of the
// container) and the properties verb. Target quorvel::olectl (needs the dialog framework).

#include "ole/control.h"
#include "ole/propexchange.h"
#include "ole/server.h"
#include "ui/cstring.h"
#include "ui/gdi.h"
#include "ui/resource.h"
#include "ui/wnd.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class QDialog;

// The module object of a control library. Its InitInstance runs with the library's resources
// current and remembers them: the library's controls and pages use them for every later call.
class COleControlModule {
public:
    COleControlModule();
    virtual ~COleControlModule();
    COleControlModule(const COleControlModule&) = delete;
    COleControlModule& operator=(const COleControlModule&) = delete;
    virtual bool InitInstance();
    virtual int ExitInstance() { return 0; }
    // This library's module object, nullptr before construction and after destruction.
    static COleControlModule* Current();
    // The resources of this library (the program's when no module has started).
    static ui::ResourceModule Resources();
};

// Registration of control and property page classes; type names are string ids of the library.
constexpr int afxRegInsertable = 0x0001, afxRegApartmentThreading = 0x0002;
BOOL AfxOleRegisterControlClass(HINSTANCE instance, REFCLSID clsid, const char* progId, UINT idTypeName,
                                UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, const GUID& tlid,
                                WORD wVerMajor, WORD wVerMinor);
BOOL AfxOleRegisterPropertyPageClass(HINSTANCE instance, REFCLSID clsid, UINT idTypeName, int nRegFlags = 0);

// The platform's stock pages, served as builtin classes.
constexpr CLSID CLSID_CColorPropPage = ole::Guid("{0BE35201-8F91-11CE-9DE3-00AA004BB851}");
constexpr CLSID CLSID_CFontPropPage = ole::Guid("{0BE35200-8F91-11CE-9DE3-00AA004BB851}");
constexpr CLSID CLSID_CPicturePropPage = ole::Guid("{0BE35202-8F91-11CE-9DE3-00AA004BB851}");

// A page as the property frame drives it.
constexpr IID IID_IOlePropertyPage = ole::Guid("{6D1B5E11-2F4C-4E9A-9B37-51C0A1D8E201}");
struct IOlePropertyPage : IUnknown {
    virtual HRESULT SetObjects(std::span<IDispatch* const> objects) = 0;
    // Creates the page's window inside `parent`, its fields showing the first object's values.
    virtual QWidget* Activate(QWidget* parent) = 0;
    virtual std::string GetTitle() const = 0;
    // Writes the fields to the objects' properties of the same names.
    virtual HRESULT Apply() = 0;
    virtual void Deactivate() = 0;
};

// Holds the control's picture property (bitmap, icon or none).
class CPictureHolder {
public:
    bool CreateEmpty();
    bool CreateFromBitmap(const CBitmap* bitmap, bool transferOwnership); // shares when not owning
    bool CreateFromIcon(const QImage& icon);
    short GetType() const;
    const PICTDATA* GetData() const;          // nullptr when empty
    IPictureDisp* GetPictureDispatch() const; // borrowed
    void SetPictureDispatch(IPictureDisp* pict);
    ole::ComPtr<IPictureDisp>& Ptr() { return m_pict; }

private:
    ole::ComPtr<IPictureDisp> m_pict;
};

struct CREATESTRUCT {
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
};

// Control flags (GetControlFlags).
constexpr DWORD fastBeginPaint = 0x01, clipPaintDC = 0x02, pointerInactive = 0x04, noFlickerActivate = 0x08,
                windowlessActivate = 0x10, canOptimizeDraw = 0x20;

// What a control asks of the dialog's keyboard handling (OnGetDlgCode).
constexpr UINT DLGC_WANTARROWS = 0x0001, DLGC_WANTALLKEYS = 0x0004, DLGC_DEFPUSHBUTTON = 0x0010,
               DLGC_WANTCHARS = 0x0080, DLGC_BUTTON = 0x2000;

class COleControl : public ole::RefCounted<IOleControlObject> {
public:
    COleControl();
    ~COleControl() override;

    // IUnknown / IDispatch / IOleControlObject
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetIDsOfNames(std::string_view name, DISPID* pid) override;
    HRESULT Invoke(DISPID id, WORD flags, std::span<const VARIANT> args, VARIANT* result) override;
    HRESULT SetClientSite(IControlSite* site) override;
    HRESULT Load(std::span<const uint8_t> stream) override;
    HRESULT InitNew() override;
    HRESULT Save(std::vector<uint8_t>& stream) override;
    HRESULT CreateControlWindow(HWND parent, const RECT& rc, int id, HWND* phwnd) override;
    HWND GetControlWindow() const override;
    HRESULT DestroyControlWindow() override;
    HRESULT DoVerb(LONG verb, HWND parent) override;

    // Stock properties.
    OLE_COLOR GetBackColor() const { return m_clrBackColor; }
    void SetBackColor(OLE_COLOR c);
    OLE_COLOR GetForeColor() const { return m_clrForeColor; }
    void SetForeColor(OLE_COLOR c);
    BOOL GetEnabled() const { return m_bEnabled; }
    void SetEnabled(BOOL b);
    const CString& InternalGetText() const { return m_strText; }
    void SetText(const std::string& s);
    IFontDisp* InternalGetFont() const { return m_font.get(); }
    void SetFont(IFontDisp* font);
    COLORREF TranslateColor(OLE_COLOR c) const;
    // Selects the stock font into dc; returns the previously selected font.
    const CFont* SelectStockFont(CDC* dc);

    // Framework services for derived controls.
    void InvalidateControl(const RECT* rc = nullptr, bool erase = true);
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    bool IsModified() const { return m_bModified; }
    void RecreateControlWindow(); // runs PreCreateWindow again and re-creates the window
    bool SetInitialSize(int cx, int cy);
    SIZE GetInitialSize() const { return m_initialSize; }
    void FireEvent(DISPID id, std::initializer_list<VARIANT> params);
    HWND GetHwnd() const;
    void GetClientRect(RECT* rc) const;
    bool IsOptimizedDraw() const; // the container supports optimized drawing and the flag is set
    // Renders the control as its window would show it (OnDraw over an erased background).
    QImage Render() const;
    // The control's window as a widget (nullptr without a window); tests send it real input.
    QWidget* GetWidget() const;
    // The dispatch and event interfaces the derived control answers to.
    void InitializeIIDs(const IID* dispatch, const IID* events);

    // What assistive technology is told of the control: its kind and what it shows. Its name is
    // the container's (the label it shows for the control), else the caption.
    struct AccessibleInfo {
        enum class Role { Client, PushButton, ToggleButton, Position, Number, SpinBox };
        Role role = Role::Client;
        std::string value;            // what the control shows, as text; empty: nothing
        std::optional<int> number;    // Number and SpinBox: the same as a number
        int minimum = 0, maximum = 0; // SpinBox: the range the user steps in
        bool checked = false;         // ToggleButton
    };
    virtual AccessibleInfo GetAccessibleInfo() const { return {}; }

protected:
    // Dispatch map: derived controls add their properties and methods in their constructor.
    struct DispEntry {
        std::string name;
        DISPID id;
        VARTYPE type;
        std::function<VARIANT()> get;                                      // property get (or none)
        std::function<HRESULT(const VARIANT&)> put;                        // property put (or none)
        std::function<HRESULT(std::span<const VARIANT>, VARIANT*)> method; // method (or none)
    };
    void AddDispEntry(DispEntry e);
    const std::vector<DispEntry>& DispEntries() const { return m_dispMap; }

    // Overridables, as the framework calls them.
    virtual void OnDraw(CDC* pdc, const RECT& rcBounds, const RECT& rcInvalid) = 0;
    virtual void DoPropExchange(CPropExchange* pPX); // version is the derived class's; base: extent + stock
    virtual void OnResetState();                     // runs DoPropExchange over a reset exchange
    virtual bool PreCreateWindow(CREATESTRUCT& cs);
    virtual DWORD GetControlFlags() { return fastBeginPaint | clipPaintDC; }
    virtual void OnLButtonDown(UINT flags, POINT pt);
    virtual void OnLButtonUp(UINT flags, POINT pt);
    virtual void OnLButtonDblClk(UINT flags, POINT pt);
    virtual void OnMouseMove(UINT flags, POINT pt);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    // The keys the control keeps from the dialog (DLGC_ flags); others go on to it as well.
    virtual UINT OnGetDlgCode() { return 0; }
    virtual void OnMouseWheel(int delta);
    virtual void OnMouseEnterLeave(bool inside);
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    virtual void OnEnabledChanged() {}
    virtual void OnTextChanged() {}
    virtual void OnFontChanged() {}
    // Property pages offered by the properties verb, in order.
    virtual std::vector<CLSID> GetPropPageIDs() const { return {}; }
    virtual CLSID GetClassID() const = 0;

    // Part of the framework's exchange: extent, stock property mask and stock properties.
    void ExchangeExtent(CPropExchange* pPX);
    void ExchangeStockProps(CPropExchange* pPX);
    bool ExchangeVersion(CPropExchange* pPX, DWORD defVersion);

private:
    friend class COleControlWidget;
    void Paint(QPainter& p, const RECT& invalid) const;
    IControlSite* m_site = nullptr;
    std::vector<DispEntry> m_dispMap;
    OLE_COLOR m_clrBackColor = 0x80000000 | 15; // COLOR_BTNFACE
    OLE_COLOR m_clrForeColor = 0x80000000 | 18; // COLOR_BTNTEXT
    BOOL m_bEnabled = TRUE;
    CString m_strText;
    ole::ComPtr<IFontDisp> m_font;
    SIZE m_extent{};
    SIZE m_initialSize{};
    bool m_bModified = false;
    int m_id = 0;
    HWND m_parent = nullptr;
    RECT m_rect{};
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A property page of the component model: a child dialog (template of its module) whose fields
// exchange with the edited controls' properties by name through their dispatch interfaces.
class COlePropertyPage : public ole::RefCounted<IOlePropertyPage>, public CDialog {
public:
    COlePropertyPage(UINT idTemplate, UINT idCaption);
    ~COlePropertyPage() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT SetObjects(std::span<IDispatch* const> objects) override;
    QWidget* Activate(QWidget* parent) override;
    std::string GetTitle() const override { return m_caption; }
    HRESULT Apply() override;
    void Deactivate() override;

    std::span<IDispatch* const> GetObjectArray() const { return m_objects; }
    virtual CLSID GetClassID() const = 0;

private:
    friend void DDP_PostProcessing(CDataExchange* pDX);
    friend struct DdpLink;
    struct Link;
    std::string m_caption;
    ui::ResourceModule m_module;
    std::vector<IDispatch*> m_objects; // each holds one reference
    std::vector<std::function<HRESULT()>> m_pending;
};

// Page fields linked to the edited objects' properties by name. Loading, the field takes the
// first object's value; saving, the value is written to every object by DDP_PostProcessing.
void DDP_Text(CDataExchange* pDX, int id, CString& member, const char* propName);
void DDP_Text(CDataExchange* pDX, int id, int& member, const char* propName);
void DDP_Radio(CDataExchange* pDX, int id, int& member, const char* propName);
void DDP_Check(CDataExchange* pDX, int id, int& member, const char* propName);
void DDP_PostProcessing(CDataExchange* pDX);

// Runs a property frame over `pages` for the objects (nested modal run through the prompts).
HRESULT OleCreatePropertyFrame(HWND parent, const std::string& caption, std::span<IDispatch* const> objects,
                               std::span<const CLSID> pages);
namespace ole {
// Tests drive the frame instead of its modal run: the function gets the open frame and
// returns its result (QDialog::Accepted or Rejected).
void SetPropertyFrameRunner(std::function<int(QDialog&)> runner);
} // namespace ole
