#include "ole/create.h"

#include "libraries.h"
#include "ole/registry.h"

#include <QDir>
#include <QLibrary>

#include <map>
#include <memory>
#include <mutex>

namespace {

int g_comInit = 0;

std::map<CLSID, ole::ClassObjectFn>& Builtins() {
    static std::map<CLSID, ole::ClassObjectFn> m;
    return m;
}

std::mutex g_libMutex;

} // namespace

namespace ole::detail {

void* ResolveInLibrary(const std::string& path, const char* symbol, HRESULT* hr) {
    static std::map<std::string, std::unique_ptr<QLibrary>> libraries;
    std::lock_guard<std::mutex> lock(g_libMutex);
    const QString qpath = QString::fromStdString(path);
    if (path.empty() || !QDir::isAbsolutePath(qpath)) {
        *hr = CO_E_DLLNOTFOUND;
        return nullptr;
    }
    auto& lib = libraries[path];
    if (!lib) {
        auto l = std::make_unique<QLibrary>(qpath);
        if (!l->load()) {
            libraries.erase(path);
            *hr = CO_E_DLLNOTFOUND;
            return nullptr;
        }
        lib = std::move(l);
    }
    void* fn = reinterpret_cast<void*>(lib->resolve(symbol));
    *hr = fn ? S_OK : CO_E_ERRORINDLL;
    return fn;
}

} // namespace ole::detail

HRESULT CoInitialize(void*) {
    return ++g_comInit == 1 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (g_comInit > 0)
        --g_comInit;
}

namespace ole {
void RegisterBuiltinClass(const CLSID& clsid, ClassObjectFn fn) {
    if (fn)
        Builtins()[clsid] = fn;
    else
        Builtins().erase(clsid);
}
int ComInitCount() {
    return g_comInit;
}
} // namespace ole

HRESULT CoGetClassObject(REFCLSID clsid, DWORD, void*, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (auto it = Builtins().find(clsid); it != Builtins().end())
        return it->second(clsid, riid, ppv);
    auto entry = ole::CurrentRegistry().FindClass(clsid);
    if (!entry || entry->library.empty())
        return REGDB_E_CLASSNOTREG;
    HRESULT hr = S_OK;
    auto fn = reinterpret_cast<DllGetClassObjectFn>(
        ole::detail::ResolveInLibrary(entry->library, "DllGetClassObject", &hr));
    if (!fn)
        return hr;
    return fn(clsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD ctx, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    ole::ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, ctx, nullptr, IID_IClassFactory, factory.put_void());
    if (FAILED(hr))
        return hr;
    if (!factory)
        return E_UNEXPECTED;
    return factory->CreateInstance(outer, riid, ppv);
}
