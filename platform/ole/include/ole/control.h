#pragma once
// The contract between a hosted control and its container (the dialog framework).

#include "ole/dispatch.h"

#include <cstdint>
#include <vector>

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    friend bool operator==(const RECT&, const RECT&) = default;
};
struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};
struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

// What the container offers a control it hosts.
struct IControlSite {
    // Events fired by the control (FireEvent) arrive here, on the container's thread.
    virtual void OnControlEvent(DISPID id, std::span<const VARIANT> params) = 0;
    // Whether the container lets the control leave GDI objects selected between paints.
    virtual bool SupportsOptimizedDrawing() const { return true; }
    // The control re-created its window (a property that changes its size or look); the old
    // handle is gone, this one takes its place with the same id and position.
    virtual void OnControlWindowRecreated(HWND /*hwnd*/) {}

protected:
    ~IControlSite() = default;
};

constexpr IID IID_IOleControlObject = ole::Guid("{6D1B5E10-2F4C-4E9A-9B37-51C0A1D8E201}");

// A control object as created by class id. Besides dispatch it loads its persisted state,
// creates its window as a child of the container and reports its events to the site.
struct IOleControlObject : IDispatch {
    virtual HRESULT SetClientSite(IControlSite* site) = 0;
    // Persisted properties from the container (a stream in the ole::PropStream byte form).
    // A stream that is truncated or malformed is refused and leaves every property as it was.
    virtual HRESULT Load(std::span<const uint8_t> stream) = 0;
    virtual HRESULT InitNew() = 0; // a new control without stored state (reset)
    virtual HRESULT Save(std::vector<uint8_t>& stream) = 0;
    // Creates the control's window at rc (pixels, parent client coordinates) with control id.
    virtual HRESULT CreateControlWindow(HWND parent, const RECT& rc, int id, HWND* phwnd) = 0;
    virtual HWND GetControlWindow() const = 0;
    virtual HRESULT DestroyControlWindow() = 0;
    // OLEIVERB_PROPERTIES (-7) opens the control's property pages.
    virtual HRESULT DoVerb(LONG verb, HWND parent) = 0;
};
constexpr LONG OLEIVERB_PROPERTIES = -7;
