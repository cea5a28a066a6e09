// The class factory of the sound classes, served as builtin classes from the start of the process.

#include "factory.h"
#include "directsound.h"
#include "object.h"

#include "ole/create.h"

namespace sound::detail {
namespace {

class Factory final : public ole::RefCounted<IClassFactory> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            AddRef();
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        if (!(riid == IID_IUnknown) && !(riid == IID_IDirectSound))
            return E_NOINTERFACE;
        *ppv = NewDirectSound();
        return S_OK;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

} // namespace

HRESULT ClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!(clsid == CLSID_A3d) && !(clsid == CLSID_DirectSound))
        return CLASS_E_CLASSNOTAVAILABLE;
    ole::ComPtr<Factory> f(new Factory);
    return f->QueryInterface(riid, ppv);
}

} // namespace sound::detail

HRESULT A3dCreate(const GUID* device, IDirectSound** ds, IUnknown* outer) {
    return sound::detail::Create("A3dCreate", device, ds, outer);
}

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** ds, IUnknown* outer) {
    return sound::detail::Create("DirectSoundCreate", device, ds, outer);
}

namespace sound {
void RegisterClasses() {
    ole::RegisterBuiltinClass(CLSID_A3d, &detail::ClassObject);
    ole::RegisterBuiltinClass(CLSID_DirectSound, &detail::ClassObject);
}
} // namespace sound
