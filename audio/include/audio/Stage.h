#pragma once
// Where the program puts the listener and how far the sound carries: the same for what is heard
// live and for a bounce of a path.

#include "sound/dsound.h"

// The listener stands 5 units behind the origin, rolloff 0.1, no Doppler; the zero orientation
// keeps the layer's default facing. Results are not examined.
inline void PlaceListener(IDirectSound3DListener* l) {
    l->SetPosition(0.0f, 0.0f, -5.0f, DS3D_IMMEDIATE);
    l->SetOrientation(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, DS3D_IMMEDIATE);
    l->SetVelocity(0.0f, 0.0f, 0.0f, DS3D_IMMEDIATE);
    l->SetRolloffFactor(0.1f, DS3D_IMMEDIATE);
    l->SetDopplerFactor(0.0f, DS3D_IMMEDIATE);
}

// The size menu's ranges: LARGE, MIDDLE and SMALL (the start), all from a minimum of 0.
inline constexpr float DISTANCE_LARGE = 50.0f, DISTANCE_MIDDLE = 40.0f, DISTANCE_SMALL = 30.0f;

// The buffer of the one sound: volume, pan, frequency and 3D control, held whole.
inline constexpr DWORD SOURCE_BUFFER_FLAGS =
    DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRL3D | DSBCAPS_STATIC;
