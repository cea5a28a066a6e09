// The 3D interface of a secondary buffer: where its voice is heard from, and how far.

#include "buffer3d.h"
#include "object.h"
#include "sound/output.h"

#include <AL/alext.h>

namespace sound::detail {
namespace {

class Buffer3D final : public Object<IDirectSound3DBuffer> {
public:
    explicit Buffer3D(std::shared_ptr<Voice> voice)
        : Object("IDirectSound3DBuffer"), m_voice(std::move(voice)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        SOUND_FAULT("IDirectSound3DBuffer::QueryInterface");
        return Answer(this, riid, IID_IDirectSound3DBuffer, ppv);
    }
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override {
        SOUND_FAULT("IDirectSound3DBuffer::SetPosition", x, y, z, double(apply));
        if (!Finite(x) || !Finite(y) || !Finite(z) || !ValidApply(apply))
            return DSERR_INVALIDPARAM;
        m_voice->position[0] = x;
        m_voice->position[1] = y;
        m_voice->position[2] = z;
        m_voice->ApplyPosition();
        return DS_OK;
    }
    HRESULT SetMinDistance(float d, DWORD apply) override {
        SOUND_FAULT("IDirectSound3DBuffer::SetMinDistance", d, double(apply));
        if (!(d >= 0.0f) || !Finite(d) || !ValidApply(apply))
            return DSERR_INVALIDPARAM;
        m_voice->minDistance = d;
        m_voice->ApplyDistances();
        return DS_OK;
    }
    HRESULT SetMaxDistance(float d, DWORD apply) override {
        SOUND_FAULT("IDirectSound3DBuffer::SetMaxDistance", d, double(apply));
        if (!(d > 0.0f) || std::isnan(d) || !ValidApply(apply))
            return DSERR_INVALIDPARAM;
        m_voice->maxDistance = d;
        m_voice->ApplyDistances();
        return DS_OK;
    }
    HRESULT SetMode(DWORD mode, DWORD apply) override {
        SOUND_FAULT("IDirectSound3DBuffer::SetMode", double(mode), double(apply));
        if (mode > DS3DMODE_DISABLE || !ValidApply(apply))
            return DSERR_INVALIDPARAM;
        m_voice->mode = mode;
        m_voice->ApplyPosition();
        m_voice->ApplyDistances();
        return DS_OK;
    }
    // Hundredths of a decibel, -10000 (silent) to 0 (full); anything else is refused.
    HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override {
        SOUND_FAULT("IDirectSound3DBuffer::SetConeOutsideVolume", double(volume), double(apply));
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX || !ValidApply(apply))
            return DSERR_INVALIDPARAM;
        m_voice->device->Use();
        alSourcef(m_voice->source, AL_CONE_OUTER_GAIN,
                  volume == DSBVOLUME_MIN ? 0.0f : std::pow(10.0f, float(volume) / 2000.0f));
        return DS_OK;
    }

    const Voice& voice() const { return *m_voice; }

private:
    std::shared_ptr<Voice> m_voice;
};

} // namespace

IDirectSound3DBuffer* NewBuffer3D(std::shared_ptr<Voice> voice) {
    return new Buffer3D(std::move(voice));
}

} // namespace sound::detail

bool sound::MixedTime(IDirectSound3DBuffer* buffer, MixClock& clock) {
    const auto* b = dynamic_cast<const detail::Buffer3D*>(buffer);
    if (!b || !b->voice().device || !b->voice().device->alcDevice)
        return false;
    ALCdevice* dev = b->voice().device->alcDevice;
    static auto read =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(nullptr, "alcGetInteger64vSOFT"));
    // Asked once per device: a glide asks a few hundred times a second.
    static thread_local ALCdevice* asked = nullptr;
    static thread_local bool present = false;
    if (dev != asked) {
        asked = dev;
        present = alcIsExtensionPresent(dev, "ALC_SOFT_device_clock");
    }
    if (!read || !present)
        return false;
    ALCint64SOFT mixed = 0;
    read(dev, ALC_DEVICE_CLOCK_SOFT, 1, &mixed);
    ALCint refresh = 0;
    alcGetIntegerv(dev, ALC_REFRESH, 1, &refresh);
    clock.mixedNs = int64_t(mixed);
    clock.updateNs = refresh > 0 ? int64_t(1000000000) / refresh : 0;
    return true;
}
