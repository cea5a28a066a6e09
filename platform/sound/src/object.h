#pragma once
// What every object of the sound layer shares: reference counting the fault plan sees, the
// fault hook, and the checks of caller-supplied values. Each object has its own file pair,
// whose header says how the others make it.

#include "device.h"

#include "ole/com.h"

#include <cmath>
#include <string>

namespace sound::detail {

#define SOUND_FAULT(op, ...)                                                                                 \
    do {                                                                                                     \
        HRESULT fault_;                                                                                      \
        if (Fault(op, {__VA_ARGS__}, fault_))                                                                \
            return fault_;                                                                                   \
    } while (0)

// Reference counting that the fault plan sees: each Release is recorded, and a planned code is
// returned without letting go of the object.
template <class Base> class Object : public ole::RefCounted<Base> {
public:
    explicit Object(const char* name) : m_name(name) { CountObject(1); }
    ~Object() override { CountObject(-1); }
    ULONG Release() override {
        HRESULT code;
        if (Fault((std::string(m_name) + "::Release").c_str(), {}, code))
            return static_cast<ULONG>(code);
        return ole::RefCounted<Base>::Release();
    }
    // The layer's own let-go of an object it never handed out: not a caller's release.
    void Drop() { ole::RefCounted<Base>::Release(); }

protected:
    template <class I> HRESULT Answer(I* self, REFIID riid, REFIID own, void** ppv) {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == own) {
            self->AddRef();
            *ppv = self;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    const char* m_name;
};

inline bool Finite(float v) {
    return std::isfinite(v);
}
inline bool ValidApply(DWORD apply) {
    return apply == DS3D_IMMEDIATE || apply == DS3D_DEFERRED;
}

} // namespace sound::detail
