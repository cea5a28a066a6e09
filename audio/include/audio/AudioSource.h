#pragma once
// The one positional sound: a WAV file held whole in a static buffer, with its 3D interface.

#include "audio/AudioDevice.h"
#include "stage/Glide.h"
#include "stage/SoundFile.h"

#include <cstdint>
#include <string>

constexpr int LOC_SOFTWARE = 0;
constexpr int LOC_HARDWARE = 1;
constexpr int LOC_DEFAULT = 2;

constexpr int BUFFER_2D = 1;
constexpr int BUFFER_3D = 2;

constexpr int SOURCE_EMPTY = 0;
constexpr int SOURCE_LOADED = 1;
constexpr int SOURCE_PLAYING = 2;

class CAudioSource : public CAudioDevice {
public:
    CAudioSource() = default;

    // `ds` is borrowed from the device; -1 when it is null or the file cannot be read (the
    // latter after its own message box).
    HRESULT CreateSource(IDirectSound* ds, const char* path, int location, BOOL play, BOOL loop, BOOL want3D);
    HRESULT Query3DBuffer();
    HRESULT ReleaseSource();
    HRESULT Play();

    // The samples of the file's "fmt "/"data" pair, allocated with malloc and owned by the
    // caller (free); null when the file cannot be read. Data of more than maxBytes is not read:
    // then null, with its size in info->dwDataSize.
    static BYTE* ReadWaveFile(const char* path, WaveInfo* info, size_t maxBytes = SIZE_MAX) {
        return stage::ReadWaveFile(path, info, maxBytes);
    }
    // The box of a WAV file that cannot be played: the system's sentence, then (when the file
    // shows one) the reason and what is accepted. False, without a box, when the file shows no
    // reason (the refusal came from elsewhere).
    static bool ReportRefusedWave(const char* path, bool evenWithoutReason);

    IDirectSoundBuffer* m_pBuffer = nullptr;
    IDirectSound3DBuffer* m_pBuffer3D = nullptr;
    BOOL m_bLoop = 0;
    int m_nBufferKind = 0;
    int m_nState = SOURCE_EMPTY;
    // Every position of the 3D buffer is set through it: at once, or gliding along a path.
    stage::PositionGlide m_glide;
};
