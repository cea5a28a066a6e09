// The primary buffer: the mix the device plays, and the way to its listener.

#include "primary_buffer.h"
#include "listener.h"
#include "object.h"

namespace sound::detail {
namespace {

class PrimaryBuffer final : public Object<IDirectSoundBuffer> {
public:
    PrimaryBuffer(std::shared_ptr<Device> dev, bool ctrl3D)
        : Object("IDirectSoundBuffer"), m_dev(std::move(dev)), m_ctrl3D(ctrl3D) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        SOUND_FAULT("IDirectSoundBuffer::QueryInterface");
        if (riid == IID_IDirectSound3DListener) {
            if (!ppv)
                return E_POINTER;
            if (!m_ctrl3D) {
                *ppv = nullptr;
                return E_NOINTERFACE;
            }
            *ppv = NewListener(m_dev);
            return S_OK;
        }
        return Answer(this, riid, IID_IDirectSoundBuffer, ppv);
    }
    // The mix is the device's; writing it directly is not offered.
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override {
        SOUND_FAULT("IDirectSoundBuffer::Lock");
        return DSERR_PRIOLEVELNEEDED;
    }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override {
        SOUND_FAULT("IDirectSoundBuffer::Unlock");
        return DSERR_INVALIDCALL;
    }
    // The primary buffer mixes whenever the device is open.
    HRESULT Play(DWORD, DWORD, DWORD flags) override {
        SOUND_FAULT("IDirectSoundBuffer::Play", double(flags));
        return DS_OK;
    }
    HRESULT Stop() override {
        SOUND_FAULT("IDirectSoundBuffer::Stop");
        return DS_OK;
    }

private:
    std::shared_ptr<Device> m_dev;
    bool m_ctrl3D;
};

} // namespace

IDirectSoundBuffer* NewPrimaryBuffer(std::shared_ptr<Device> dev, bool ctrl3D) {
    return new PrimaryBuffer(std::move(dev), ctrl3D);
}

} // namespace sound::detail
