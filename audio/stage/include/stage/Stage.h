#pragma once
// The one stage the sound is heard on, live and in a bounce: where the listener stands, how the
// source is set up, how far it carries (the numbers in stage/Space.h). Plain calls on the sound
// layer, no widgets.

#include "sound/dsound.h"
#include "stage/Space.h"

// Rolloff 0.1, no Doppler; the zero orientation keeps the layer's default facing. Results are
// not examined.
inline void PlaceListener(IDirectSound3DListener* l) {
    l->SetPosition(0.0f, 0.0f, LISTENER_Z, DS3D_IMMEDIATE);
    l->SetOrientation(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, DS3D_IMMEDIATE);
    l->SetVelocity(0.0f, 0.0f, 0.0f, DS3D_IMMEDIATE);
    l->SetRolloffFactor(0.1f, DS3D_IMMEDIATE);
    l->SetDopplerFactor(0.0f, DS3D_IMMEDIATE);
}

// The distance law: full level up to no distance, the inverse law out to `maxDistance`, then
// constant.
inline void ApplyDistanceRange(IDirectSound3DBuffer* b, float maxDistance) {
    b->SetMinDistance(0.0f, DS3D_IMMEDIATE);
    b->SetMaxDistance(maxDistance, DS3D_IMMEDIATE);
}

// A loaded sound is placed normally and heard the same from every side.
inline void SetUpSource(IDirectSound3DBuffer* b) {
    b->SetMode(DS3DMODE_NORMAL, DS3D_IMMEDIATE);
    b->SetConeOutsideVolume(1, DS3D_IMMEDIATE);
}

// The buffer of the one sound: volume, pan, frequency and 3D control, held whole.
inline constexpr DWORD SOURCE_BUFFER_FLAGS =
    DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRL3D | DSBCAPS_STATIC;

// The symbolic name of a sound-layer result code; "Unknown HRESULT" for any other value.
const char* GetErrorName(HRESULT hr);
