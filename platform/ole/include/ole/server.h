#pragma once
// What a control library needs to serve its classes: one factory object per class, the
// DllGetClassObject / DllCanUnloadNow helpers and the registration functions.
//
// The layer is shared by the program and every library it loads: factories and counts are kept
// per module, the module being the file that holds the factory or makes the call.

#include "ole/com.h"
#include "ole/registry.h"

#include <string>

// A module (the program or a library) as the path of its file.
using HINSTANCE = const char*;
namespace ole {
// The module whose file holds `address` (a function or static object of it); nullptr if none.
HINSTANCE ModuleOf(const void* address);
} // namespace ole
namespace {
// Every module that includes this header has its own anchor, so the handle names the caller's
// module even though this layer itself is one shared library for all of them.
[[maybe_unused]] const char ole_module_anchor = 0;
inline HINSTANCE AfxGetInstanceHandle() {
    return ole::ModuleOf(&ole_module_anchor);
}
} // namespace

class COleObjectFactory : public IClassFactory {
public:
    // The creator returns a new object holding one reference.
    using CreateFn = IUnknown* (*)();
    COleObjectFactory(const CLSID& clsid, CreateFn create, const char* progId);
    virtual ~COleObjectFactory();
    COleObjectFactory(const COleObjectFactory&) = delete;
    COleObjectFactory& operator=(const COleObjectFactory&) = delete;

    // A factory is a static object of its library: references do not decide its lifetime.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT LockServer(BOOL lock) override;

    // Default: a plain in-process class (library and ProgID); unregistering removes it.
    virtual BOOL UpdateRegistry(BOOL bRegister);
    // Every factory of the calling library in construction order; stops at the first that fails.
    static BOOL UpdateRegistryAll(BOOL bRegister, HINSTANCE module = AfxGetInstanceHandle());
    static COleObjectFactory* Find(const CLSID& clsid);

    const CLSID& GetClassID() const { return m_clsid; }
    const std::string& GetProgID() const { return m_progId; }

private:
    CLSID m_clsid;
    CreateFn m_create;
    std::string m_progId;
    HINSTANCE m_module;
};

// DllGetClassObject of a library: the factory of the class, CLASS_E_CLASSNOTAVAILABLE otherwise.
HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
// DllCanUnloadNow: S_OK when no object of the library lives and no lock is held, else S_FALSE.
HRESULT AfxDllCanUnloadNow(HINSTANCE module = AfxGetInstanceHandle());
// Objects of a library count themselves while they live (the control base does, from the
// library it is linked into).
void AfxOleLockApp(HINSTANCE module = AfxGetInstanceHandle());
void AfxOleUnlockApp(HINSTANCE module = AfxGetInstanceHandle());

// Registration in the current registry. Control and property page classes are registered by
// the control framework (olectl/olecontrol.h), which reads their type names from the resources.
BOOL AfxOleUnregisterClass(REFCLSID clsid, const char* progId);
// The type library `libid` from this module's table, under the library `instance`.
BOOL AfxOleRegisterTypeLib(HINSTANCE instance, const GUID& libid, const char* fileName = nullptr,
                           const char* helpDir = nullptr);
BOOL AfxOleUnregisterTypeLib(const GUID& libid, WORD major, WORD minor, LCID lcid = 0);
