#pragma once
// The one positional sound: a WAV file held whole in a static buffer, with its 3D interface.

#include "audio/AudioDevice.h"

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

// What the reader found in a WAV file's format chunk, and how many sample bytes it read.
struct WaveInfo {
    DWORD nSamplesPerSec = 0;
    WORD wBitsPerSample = 0;
    WORD nBlockAlign = 0;
    WORD nChannels = 0;
    WORD wFormatTag = 0;
    DWORD nAvgBytesPerSec = 0;
    DWORD dwDataSize = 0;
};

// The buffer format for what the reader found: the format chunk's fields, no extra bytes.
inline WAVEFORMATEX WaveFormatOf(const WaveInfo& info) {
    WAVEFORMATEX format{};
    format.wFormatTag = info.wFormatTag;
    format.nChannels = info.nChannels;
    format.nSamplesPerSec = info.nSamplesPerSec;
    format.nAvgBytesPerSec = info.nAvgBytesPerSec;
    format.nBlockAlign = info.nBlockAlign;
    format.wBitsPerSample = info.wBitsPerSample;
    format.cbSize = 0;
    return format;
}

// The largest sample data one sound buffer holds.
inline constexpr size_t WAVE_MAX_DATA_BYTES = DSBSIZE_MAX;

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
    static BYTE* ReadWaveFile(const char* path, WaveInfo* info, size_t maxBytes = SIZE_MAX);
    // The box of a WAV file that cannot be played: the system's sentence, then (when the file
    // shows one) the reason and what is accepted. False, without a box, when the file shows no
    // reason (the refusal came from elsewhere).
    static bool ReportRefusedWave(const char* path, bool evenWithoutReason);

    IDirectSoundBuffer* m_pBuffer = nullptr;
    IDirectSound3DBuffer* m_pBuffer3D = nullptr;
    BOOL m_bLoop = 0;
    int m_nBufferKind = 0;
    int m_nState = SOURCE_EMPTY;
};
