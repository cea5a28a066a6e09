#pragma once
// The point the sound is heard from: the device's primary buffer and its listener interface.

#include "audio/AudioDevice.h"

class CAudioListener : public CAudioDevice {
public:
    CAudioListener() = default;

    // `ds` is borrowed from the device and never released here; -1 when it is null.
    HRESULT CreateListener(IDirectSound* ds);
    HRESULT ReleaseListener();

    IDirectSoundBuffer* m_pPrimaryBuffer = nullptr;
    IDirectSound3DListener* m_pListener3D = nullptr;
    // What CreateListener applied; later direct settings on m_pListener3D do not update them.
    float m_fDopplerFactor = 1.0f;
    float m_fDistanceFactor = 1.0f;
    float m_fRolloffFactor = 1.0f;
};
