// The device object: opens the output, makes the primary and the secondary buffers.

#include "directsound.h"
#include "primary_buffer.h"
#include "secondary_buffer.h"
#include "object.h"

#include <cstdlib>
#include <cstring>

namespace sound::detail {
namespace {

HRESULT CheckFormat(const WAVEFORMATEX* f) {
    if (!f || f->wFormatTag != WAVE_FORMAT_PCM || (f->nChannels != 1 && f->nChannels != 2) ||
        (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) || f->nSamplesPerSec < DSBFREQUENCY_MIN ||
        f->nSamplesPerSec > DSBFREQUENCY_MAX || f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8)
        return DSERR_BADFORMAT;
    return DS_OK;
}

class DirectSound final : public Object<IDirectSound> {
public:
    DirectSound() : Object("IDirectSound") {}
    explicit DirectSound(std::shared_ptr<Device> dev) : Object("IDirectSound"), m_dev(std::move(dev)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        SOUND_FAULT("IDirectSound::QueryInterface");
        return Answer(this, riid, IID_IDirectSound, ppv);
    }
    HRESULT Initialize(const GUID* device) override {
        SOUND_FAULT("IDirectSound::Initialize");
        return Open(device);
    }
    HRESULT Open(const GUID* device) {
        if (m_dev)
            return DSERR_ALREADYINITIALIZED;
        if (device && !(*device == GUID_NULL))
            return DSERR_NODRIVER;
        return OpenDevice(m_dev);
    }
    HRESULT SetCooperativeLevel(HWND, DWORD level) override {
        SOUND_FAULT("IDirectSound::SetCooperativeLevel", double(level));
        if (!m_dev)
            return DSERR_UNINITIALIZED;
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
            return DSERR_INVALIDPARAM;
        return DS_OK;
    }
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, IUnknown* outer) override {
        SOUND_FAULT("IDirectSound::CreateSoundBuffer", desc ? double(desc->dwFlags) : -1.0,
                    desc ? double(desc->dwBufferBytes) : -1.0);
        if (!out)
            return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (outer)
            return DSERR_NOAGGREGATION;
        if (!m_dev)
            return DSERR_UNINITIALIZED;
        // 20 is the description's size as the program's callers count it (32-bit pointer).
        if (!desc || (desc->dwSize != 20 && desc->dwSize != sizeof(DSBUFFERDESC)))
            return DSERR_INVALIDPARAM;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)
                return DSERR_INVALIDPARAM;
            *out = NewPrimaryBuffer(m_dev, desc->dwFlags & DSBCAPS_CTRL3D);
            return DS_OK;
        }
        if ((desc->dwFlags & DSBCAPS_LOCHARDWARE) && (desc->dwFlags & DSBCAPS_LOCSOFTWARE))
            return DSERR_INVALIDPARAM;
        if (HRESULT hr = CheckFormat(desc->lpwfxFormat); hr != DS_OK)
            return hr;
        // An empty buffer has nothing to play and no position to play from: refused, as is one
        // too small to hold a single sample frame.
        if (desc->dwBufferBytes < std::max<DWORD>(DSBSIZE_MIN, desc->lpwfxFormat->nBlockAlign) ||
            desc->dwBufferBytes > DSBSIZE_MAX)
            return DSERR_INVALIDPARAM;
        auto voice = std::make_shared<Voice>();
        voice->device = m_dev;
        voice->format = *desc->lpwfxFormat;
        voice->format.cbSize = 0;
        voice->is3D = desc->dwFlags & DSBCAPS_CTRL3D;
        voice->bytes = desc->dwBufferBytes;
        // Silence: 0x80 for unsigned 8-bit samples, 0 for 16-bit.
        voice->data = static_cast<BYTE*>(std::malloc(voice->bytes));
        if (!voice->data)
            return DSERR_OUTOFMEMORY;
        std::memset(voice->data, voice->format.wBitsPerSample == 8 ? 0x80 : 0, voice->bytes);
        m_dev->Use();
        alGetError();
        alGenSources(1, &voice->source);
        alGenBuffers(1, &voice->buffer);
        if (alGetError() != AL_NO_ERROR)
            return DSERR_OUTOFMEMORY;
        if (voice->is3D)
            m_dev->voices3D.insert(voice.get());
        if (HRESULT hr = voice->Upload(); hr != DS_OK)
            return hr;
        voice->ApplyPosition();
        voice->ApplyDistances();
        *out = NewSecondaryBuffer(std::move(voice));
        return DS_OK;
    }

private:
    std::shared_ptr<Device> m_dev;
};

} // namespace

IDirectSound* NewDirectSound() {
    return new DirectSound;
}

IDirectSound* NewDirectSound(std::shared_ptr<Device> dev) {
    return new DirectSound(std::move(dev));
}

HRESULT Create(const char* op, const GUID* device, IDirectSound** ds, IUnknown* outer) {
    SOUND_FAULT(op);
    if (!ds)
        return DSERR_INVALIDPARAM;
    *ds = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    auto* obj = new DirectSound;
    if (HRESULT hr = obj->Open(device); FAILED(hr)) {
        obj->Drop();
        return hr;
    }
    *ds = obj;
    return DS_OK;
}

} // namespace sound::detail
