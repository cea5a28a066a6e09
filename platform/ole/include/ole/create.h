#pragma once
// Creation by class id: registry -> library (QLibrary) -> DllGetClassObject -> factory -> object.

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

// The four entry points every control library exports by name (extern "C").
using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
