// A small control library for the creation tests: one class with one property, a type
// library, and the four entry points, served by the layer's own server helpers.

#include "ole/dispatch.h"
#include "ole/server.h"
#include "ole/typelib.h"

#include "testlib_ids.h"

namespace {

class CounterObject : public ole::RefCounted<IDispatch> {
public:
    CounterObject() { AfxOleLockApp(); }
    ~CounterObject() override { AfxOleUnlockApp(); }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT GetIDsOfNames(std::string_view name, DISPID* pid) override {
        return TestTypeLib().GetIDOfName(testlib::IID_DCounter, name, pid);
    }
    HRESULT Invoke(DISPID id, WORD flags, std::span<const VARIANT> args, VARIANT* result) override {
        if (id != 1)
            return DISP_E_MEMBERNOTFOUND;
        if (flags & DISPATCH_PROPERTYPUT) {
            if (args.size() != 1)
                return DISP_E_BADPARAMCOUNT;
            VARIANT v;
            if (HRESULT hr = VariantChangeType(v, args[0], VT_I4); FAILED(hr))
                return hr;
            m_value = v.lVal;
            return S_OK;
        }
        if (result)
            *result = VARIANT::I4(m_value);
        return S_OK;
    }
    static const ole::TypeLibDesc& TestTypeLib();

private:
    int32_t m_value = 41;
};

const ole::TypeLibDesc& CounterObject::TestTypeLib() {
    static const ole::TypeLibDesc desc = [] {
        ole::TypeLibDesc d;
        d.name = "TESTLIBLib";
        d.libid = testlib::LIBID;
        d.helpString = "Test control module";
        d.flags = ole::LIBFLAG_FCONTROL;
        ole::InterfaceDesc i;
        i.name = "_DCounter";
        i.iid = testlib::IID_DCounter;
        i.properties.push_back({"Value", 1, "long", 0, {}});
        d.interfaces.push_back(i);
        ole::CoClassDesc c;
        c.name = "Counter";
        c.clsid = testlib::CLSID_Counter;
        c.defaultInterface = "_DCounter";
        d.coclasses.push_back(c);
        return d;
    }();
    return desc;
}

const ole::TypeLibRegistration g_typeLib(CounterObject::TestTypeLib());
COleObjectFactory g_factory(
    testlib::CLSID_Counter, [] { return static_cast<IUnknown*>(new CounterObject); }, "TESTLIB.Counter.1");

} // namespace

extern "C" {
__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return AfxDllGetClassObject(clsid, riid, ppv);
}
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    return AfxDllCanUnloadNow();
}
__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    if (!AfxOleRegisterTypeLib(AfxGetInstanceHandle(), testlib::LIBID))
        return SELFREG_E_TYPELIB;
    return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
}
__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
    if (!AfxOleUnregisterTypeLib(testlib::LIBID, 1, 0, 0))
        return SELFREG_E_TYPELIB;
    return COleObjectFactory::UpdateRegistryAll(FALSE) ? S_OK : SELFREG_E_CLASS;
}
__attribute__((visibility("default"))) const ole::TypeLibDesc* DllGetTypeLib(const GUID* libid) {
    return AfxDllGetTypeLib(libid);
}
}
