// The listener: position, orientation, velocity and the world's distance and rolloff factors.

#include "listener.h"
#include "object.h"

namespace sound::detail {
namespace {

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

} // namespace

IDirectSound3DListener* NewListener(std::shared_ptr<Device> dev) {
    return new Listener(std::move(dev));
}

} // namespace sound::detail
