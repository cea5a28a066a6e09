#pragma once
// Creation by class id: registry -> library (QLibrary) -> DllGetClassObject -> factory -> object.
// Builtin classes come first. A library, once loaded, stays loaded until the process ends, so
// objects and pictures it handed out never outlive their code. Only absolute library paths are
// loaded: a bare name would be looked up along the loader's search path.
//
// Results: REGDB_E_CLASSNOTREG (no entry, or an entry without a library), CO_E_DLLNOTFOUND (the
// library does not load), CO_E_ERRORINDLL (it exports no DllGetClassObject), else the factory's.

#include "ole/com.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 1;

HRESULT CoInitialize(void* reserved);
void CoUninitialize();
HRESULT CoGetClassObject(REFCLSID clsid, DWORD ctx, void* reserved, REFIID riid, void** ppv);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD ctx, REFIID riid, void** ppv);

namespace ole {
// In-process classes served without a library file (the sound layer's device classes).
using ClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID riid, void** ppv);
void RegisterBuiltinClass(const CLSID& clsid, ClassObjectFn fn);
// How many CoInitialize calls are not yet matched; tests check that COM use ends once.
int ComInitCount();
} // namespace ole

// The type library description a library offers by name (extern "C" DllGetTypeLib), for
// LoadRegTypeLib in a process that did not load the library itself; see ole/typelib.h.
namespace ole {
struct TypeLibDesc;
}
using DllGetTypeLibFn = const ole::TypeLibDesc* (*)(const GUID* libid);

// The four entry points every control library exports by name (extern "C").
using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
