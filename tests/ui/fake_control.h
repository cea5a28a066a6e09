/*
 * A container reaches the control the way COM prescribes: Register ties the class id to
 * ClassObject, ClassObject hands out a Factory, and the factory's CreateInstance builds the
 * control. Each instance enters itself in the shared Made list and leaves it on destruction, so a
 * test can find the object the container created. Calls from the container land in the public
 * fields, while Fire goes the other way, through the site that SetClientSite stored.
 */
#pragma once
// A hosted control for the framework's tests: registered in-process by class id, it records what
// the container gave it and fires whatever events a test asks for.

#include "ui/wnd.h"

#include "ole/create.h"
#include "ole/propexchange.h"

#include <QWidget>

#include <memory>
#include <vector>

constexpr CLSID CLSID_FakeControl = ole::Guid("{0B5E3A10-1C2D-4E5F-8A9B-0C1D2E3F4A51}");
constexpr CLSID CLSID_Unregistered = ole::Guid("{0B5E3A10-1C2D-4E5F-8A9B-0C1D2E3F4A5F}");
constexpr DISPID DISPID_FAKE_FAILS = 99;

class FakeControl : public ole::RefCounted<IOleControlObject> {
public:
    // Every instance made, in creation order (not owning).
    static std::vector<FakeControl*>& Made() {
        // A static inside an inline member function is one object for the whole program, so test
        // files that include this header share the same list.
        static std::vector<FakeControl*> made;
        return made;
    }
    static void Register() { ole::RegisterBuiltinClass(CLSID_FakeControl, &ClassObject); }

    IControlSite* site = nullptr;
    bool initNew = false;
    // Empty until Load parses a stream, and empty again after one that fails to parse.
    std::optional<ole::PropValues> loaded;
    RECT rect{};
    int id = 0;
    HWND parent = nullptr;
    // Reset this before the parent widget dies, because Qt deletes a widget's children along with
    // it.
    std::unique_ptr<QWidget> window;
    struct Call {
        DISPID id;
        WORD flags;
        std::vector<VARIANT> args;
    };
    std::vector<Call> calls;

    void Fire(DISPID dispid, std::vector<VARIANT> params) {
        // Without a site the event is dropped silently.
        if (site)
            site->OnControlEvent(dispid, params);
    }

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
    HRESULT Invoke(DISPID dispid, WORD flags, std::span<const VARIANT> args, VARIANT* result) override {
        // The span belongs to the caller, so the arguments are copied. Logging comes before the
        // check for the failing id, so a failed call is recorded too.
        calls.push_back({dispid, flags, {args.begin(), args.end()}});
        if (dispid == DISPID_FAKE_FAILS)
            return DISP_E_MEMBERNOTFOUND;
        if (result)
            *result = VARIANT::I4(42);
        return S_OK;
    }
    HRESULT SetClientSite(IControlSite* s) override {
        site = s;
        return S_OK;
    }
    HRESULT Load(std::span<const uint8_t> stream) override {
        HRESULT hr = S_OK;
        loaded = ole::ParsePropStream(stream, &hr);
        return loaded ? S_OK : hr;
    }
    HRESULT InitNew() override {
        initNew = true;
        return S_OK;
    }
    HRESULT Save(std::vector<uint8_t>&) override { return E_NOTIMPL; }
    HRESULT CreateControlWindow(HWND p, const RECT& rc, int ctrlId, HWND* phwnd) override {
        parent = p;
        rect = rc;
        id = ctrlId;
        window = std::make_unique<QWidget>(ui::WidgetFromHwnd(p));
        window->setGeometry(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        window->show();
        *phwnd = ui::HwndFromWidget(window.get());
        return S_OK;
    }
    HWND GetControlWindow() const override { return ui::HwndFromWidget(window.get()); }
    HRESULT DestroyControlWindow() override {
        window.reset();
        return S_OK;
    }
    HRESULT DoVerb(LONG, HWND) override { return E_NOTIMPL; }

    ~FakeControl() override { std::erase(Made(), this); }

private:
    // Private, so that instances come from the nested factory and live by their reference count.
    FakeControl() { Made().push_back(this); }

    struct Factory : ole::RefCounted<IClassFactory> {
        HRESULT QueryInterface(REFIID riid, void** ppv) override {
            if (riid == IID_IUnknown || riid == IID_IClassFactory) {
                AddRef();
                *ppv = static_cast<IClassFactory*>(this);
                return S_OK;
            }
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
            if (outer)
                return CLASS_E_NOAGGREGATION;
            // The creation reference is dropped after QueryInterface has added the caller's, so a
            // refused riid destroys the new control at once.
            auto* c = new FakeControl;
            HRESULT hr = c->QueryInterface(riid, ppv);
            c->Release();
            return hr;
        }
        HRESULT LockServer(BOOL) override { return S_OK; }
    };
    static HRESULT ClassObject(REFCLSID, REFIID riid, void** ppv) {
        auto* f = new Factory;
        HRESULT hr = f->QueryInterface(riid, ppv);
        f->Release();
        return hr;
    }
};
