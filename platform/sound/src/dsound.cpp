// The sound layer's objects on OpenAL Soft: device, primary buffer, listener, static secondary
// buffers and their 3D interface. OpenAL is right-handed, our positions left-handed: every z
// passed down is negated.

#include "sound/dsound.h"
#include "device.h"

#include "ole/create.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sound::detail {
namespace {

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

bool Finite(float v) {
    return std::isfinite(v);
}
bool ValidApply(DWORD apply) {
    return apply == DS3D_IMMEDIATE || apply == DS3D_DEFERRED;
}

// Settings take effect at once whatever the apply flag: there is no deferred batch to commit.
class Listener final : public Object<IDirectSound3DListener> {
public:
    explicit Listener(std::shared_ptr<Device> dev)
        : Object("IDirectSound3DListener"), m_dev(std::move(dev)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        SOUND_FAULT("IDirectSound3DListener::QueryInterface");
        return Answer(this, riid, IID_IDirectSound3DListener, ppv);
    }
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override {
        SOUND_FAULT("IDirectSound3DListener::SetPosition", x, y, z, double(apply));
        if (!Finite(x) || !Finite(y) || !Finite(z) || !ValidApply(apply))
            return DSERR_INVALIDPARAM;
        m_dev->Use();
        alListener3f(AL_POSITION, x, y, -z);
        return DS_OK;
    }
    HRESULT SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply) override {
        SOUND_FAULT("IDirectSound3DListener::SetOrientation", fx, fy, fz, tx, ty, tz, double(apply));
        if (!ValidApply(apply))
            return DSERR_INVALIDPARAM;
        // A zero or degenerate orientation has no facing: the listener keeps the one it has
        // (at first the default, front +z, top +y).
        double cx = double(fy) * tz - double(fz) * ty, cy = double(fz) * tx - double(fx) * tz,
               cz = double(fx) * ty - double(fy) * tx;
        if (!(cx * cx + cy * cy + cz * cz > 1e-12) || !std::isfinite(cx + cy + cz))
            return DSERR_INVALIDPARAM;
        m_dev->Use();
        const float v[6] = {fx, fy, -fz, tx, ty, -tz};
        alListenerfv(AL_ORIENTATION, v);
        return DS_OK;
    }
    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override {
        SOUND_FAULT("IDirectSound3DListener::SetVelocity", x, y, z, double(apply));
        if (!Finite(x) || !Finite(y) || !Finite(z) || !ValidApply(apply))
            return DSERR_INVALIDPARAM;
        m_dev->Use();
        alListener3f(AL_VELOCITY, x, y, -z);
        return DS_OK;
    }
    HRESULT SetDopplerFactor(float f, DWORD apply) override {
        SOUND_FAULT("IDirectSound3DListener::SetDopplerFactor", f, double(apply));
        if (!(f >= 0.0f && f <= 10.0f) || !ValidApply(apply))
            return DSERR_INVALIDPARAM;
        m_dev->Use();
        alDopplerFactor(f);
        return DS_OK;
    }
    // Metres per unit: only the speed of sound in units (and so Doppler) depends on it.
    HRESULT SetDistanceFactor(float f, DWORD apply) override {
        SOUND_FAULT("IDirectSound3DListener::SetDistanceFactor", f, double(apply));
        if (!(f > 0.0f) || !Finite(f) || !ValidApply(apply))
            return DSERR_INVALIDPARAM;
        m_dev->Use();
        alSpeedOfSound(343.3f / f);
        return DS_OK;
    }
    // The listener's rolloff applies to every 3D buffer of the device, now and later.
    HRESULT SetRolloffFactor(float f, DWORD apply) override {
        SOUND_FAULT("IDirectSound3DListener::SetRolloffFactor", f, double(apply));
        if (!(f >= 0.0f && f <= 10.0f) || !ValidApply(apply))
            return DSERR_INVALIDPARAM;
        m_dev->rolloff = f;
        for (Voice* v : m_dev->voices3D)
            v->ApplyDistances();
        return DS_OK;
    }

private:
    std::shared_ptr<Device> m_dev;
};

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
            *ppv = static_cast<IDirectSound3DListener*>(new Listener(m_dev));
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

private:
    std::shared_ptr<Voice> m_voice;
};

class SecondaryBuffer final : public Object<IDirectSoundBuffer> {
public:
    explicit SecondaryBuffer(std::shared_ptr<Voice> voice)
        : Object("IDirectSoundBuffer"), m_voice(std::move(voice)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        SOUND_FAULT("IDirectSoundBuffer::QueryInterface");
        if (riid == IID_IDirectSound3DBuffer) {
            if (!ppv)
                return E_POINTER;
            if (!m_voice->is3D) {
                *ppv = nullptr;
                return E_NOINTERFACE;
            }
            *ppv = static_cast<IDirectSound3DBuffer*>(new Buffer3D(m_voice));
            return S_OK;
        }
        return Answer(this, riid, IID_IDirectSoundBuffer, ppv);
    }
    // The buffer is circular: a region running past its end continues at its start.
    HRESULT Lock(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2,
                 DWORD flags) override {
        SOUND_FAULT("IDirectSoundBuffer::Lock", double(offset), double(bytes), double(flags));
        constexpr DWORD kEntireBuffer = 0x2;
        if (!p1 || !n1)
            return DSERR_INVALIDPARAM;
        Voice& v = *m_voice;
        if (flags & kEntireBuffer) {
            offset = 0;
            bytes = v.bytes;
        }
        if (offset >= v.bytes || bytes == 0 || bytes > v.bytes)
            return DSERR_INVALIDPARAM;
        DWORD first = std::min(bytes, v.bytes - offset);
        *p1 = v.data + offset;
        *n1 = first;
        if (p2)
            *p2 = first < bytes ? v.data : nullptr;
        if (n2)
            *n2 = first < bytes ? bytes - first : 0;
        if (first < bytes && !p2)
            return DSERR_INVALIDPARAM;
        return DS_OK;
    }
    HRESULT Unlock(void* p1, DWORD n1, void* p2, DWORD n2) override {
        SOUND_FAULT("IDirectSoundBuffer::Unlock", double(n1), double(n2));
        Voice& v = *m_voice;
        auto inside = [&](void* p, DWORD n) {
            BYTE* b = static_cast<BYTE*>(p);
            return !p || (b >= v.data && n <= v.bytes && DWORD(b - v.data) <= v.bytes - n);
        };
        if (!p1 || !inside(p1, n1) || !inside(p2, n2))
            return DSERR_INVALIDPARAM;
        return v.Upload();
    }
    HRESULT Play(DWORD, DWORD, DWORD flags) override {
        SOUND_FAULT("IDirectSoundBuffer::Play", double(flags));
        Voice& v = *m_voice;
        v.device->Use();
        alSourcei(v.source, AL_LOOPING, (flags & DSBPLAY_LOOPING) ? AL_TRUE : AL_FALSE);
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // Playing on goes on from where it is; only the looping follows the new flags.
        if (state != AL_PLAYING)
            alSourcePlay(v.source);
        return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
    }
    // Stopping keeps the play position, so the next Play continues from it.
    HRESULT Stop() override {
        SOUND_FAULT("IDirectSoundBuffer::Stop");
        Voice& v = *m_voice;
        v.device->Use();
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING)
            alSourcePause(v.source);
        return DS_OK;
    }

private:
    std::shared_ptr<Voice> m_voice;
};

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
            *out = new PrimaryBuffer(m_dev, desc->dwFlags & DSBCAPS_CTRL3D);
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
        *out = new SecondaryBuffer(std::move(voice));
        return DS_OK;
    }

private:
    std::shared_ptr<Device> m_dev;
};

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
        *ppv = static_cast<IDirectSound*>(new DirectSound);
        return S_OK;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

HRESULT ClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!(clsid == CLSID_A3d) && !(clsid == CLSID_DirectSound))
        return CLASS_E_CLASSNOTAVAILABLE;
    ole::ComPtr<Factory> f(new Factory);
    return f->QueryInterface(riid, ppv);
}

// The program may reach the classes only through CoCreateInstance, so they are served from the
// start of the process.
[[maybe_unused]] const bool g_registered = (sound::RegisterClasses(), true);

} // namespace

Voice::~Voice() {
    if (device) {
        device->voices3D.erase(this);
        device->Use();
        if (source) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
        }
        if (buffer)
            alDeleteBuffers(1, &buffer);
    }
    std::free(data);
}

HRESULT Voice::Upload() {
    device->Use();
    const DWORD frameBytes = format.nBlockAlign;
    const DWORD frames = bytes / frameBytes;
    const bool eight = format.wBitsPerSample == 8;
    const bool stereo = format.nChannels == 2;
    ALenum alFormat;
    const void* samples = data;
    std::vector<BYTE> mono;
    if (stereo && is3D) {
        // OpenAL places only mono sources: both channels are mixed into one.
        mono.resize(size_t(frames) * (eight ? 1 : 2));
        if (eight) {
            for (DWORD i = 0; i < frames; ++i)
                mono[i] = BYTE((unsigned(data[2 * i]) + data[2 * i + 1]) / 2);
        } else {
            const int16_t* in = reinterpret_cast<const int16_t*>(data);
            int16_t* outp = reinterpret_cast<int16_t*>(mono.data());
            for (DWORD i = 0; i < frames; ++i)
                outp[i] = int16_t((int(in[2 * i]) + in[2 * i + 1]) / 2);
        }
        samples = mono.data();
        alFormat = eight ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    } else if (stereo) {
        alFormat = eight ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    } else {
        alFormat = eight ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    }
    const ALsizei size = ALsizei(frames * (alFormat == AL_FORMAT_MONO8     ? 1
                                           : alFormat == AL_FORMAT_MONO16  ? 2
                                           : alFormat == AL_FORMAT_STEREO8 ? 2
                                                                           : 4));
    // A buffer in use cannot be refilled: detach it, refill, and carry on from the same place.
    ALint state = AL_INITIAL, offset = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alGetError();
    alBufferData(buffer, alFormat, samples, size, ALsizei(format.nSamplesPerSec));
    if (alGetError() != AL_NO_ERROR)
        return DSERR_OUTOFMEMORY;
    alSourcei(source, AL_BUFFER, ALint(buffer));
    if (state == AL_PLAYING || state == AL_PAUSED) {
        alSourcei(source, AL_SAMPLE_OFFSET, offset);
        if (state == AL_PLAYING)
            alSourcePlay(source);
        else
            alSourcePause(source);
    }
    return DS_OK;
}

void Voice::ApplyPosition() {
    device->Use();
    if (!is3D || mode == DS3DMODE_DISABLE) {
        // Not placed: heard as it is, at the listener.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        return;
    }
    alSourcei(source, AL_SOURCE_RELATIVE, mode == DS3DMODE_HEADRELATIVE ? AL_TRUE : AL_FALSE);
    alSource3f(source, AL_POSITION, position[0], position[1], -position[2]);
}

void Voice::ApplyDistances() {
    device->Use();
    const bool placed = is3D && mode != DS3DMODE_DISABLE;
    alSourcef(source, AL_ROLLOFF_FACTOR, placed ? device->rolloff : 0.0f);
    alSourcef(source, AL_REFERENCE_DISTANCE, ReferenceDistance(minDistance));
    alSourcef(source, AL_MAX_DISTANCE, maxDistance);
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
