#pragma once
// The positional sound interface the program talks to: a device, its primary buffer with the
// listener, and static secondary buffers with their 3D interface. Positions are left-handed
// (x right, y up, z away from the listener), distances in the caller's units.

#include "ole/com.h"

constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};

struct DSBUFFERDESC {
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    DWORD dwReserved = 0;
    WAVEFORMATEX* lpwfxFormat = nullptr;
};

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x01, DSBCAPS_STATIC = 0x02, DSBCAPS_LOCHARDWARE = 0x04,
                DSBCAPS_LOCSOFTWARE = 0x08, DSBCAPS_CTRL3D = 0x10, DSBCAPS_CTRLFREQUENCY = 0x20,
                DSBCAPS_CTRLPAN = 0x40, DSBCAPS_CTRLVOLUME = 0x80;
constexpr DWORD DSBPLAY_LOOPING = 0x01;
constexpr DWORD DSSCL_NORMAL = 1, DSSCL_PRIORITY = 2, DSSCL_EXCLUSIVE = 3, DSSCL_WRITEPRIMARY = 4;
constexpr DWORD DS3D_IMMEDIATE = 0, DS3D_DEFERRED = 1;
constexpr DWORD DS3DMODE_NORMAL = 0, DS3DMODE_HEADRELATIVE = 1, DS3DMODE_DISABLE = 2;
constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;
constexpr LONG DSBVOLUME_MIN = -10000, DSBVOLUME_MAX = 0;
// Secondary buffers hold at least one byte more than nothing and at most 256 MiB.
constexpr DWORD DSBSIZE_MIN = 4, DSBSIZE_MAX = 0x0FFFFFFF;
constexpr DWORD DSBFREQUENCY_MIN = 100, DSBFREQUENCY_MAX = 200000;

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_UNSUPPORTED = MakeHResult(0x80004001);
constexpr HRESULT DSERR_GENERIC = MakeHResult(0x80004005);
constexpr HRESULT DSERR_NOAGGREGATION = MakeHResult(0x80040110);
constexpr HRESULT DSERR_OUTOFMEMORY = MakeHResult(0x8007000E);
constexpr HRESULT DSERR_INVALIDPARAM = MakeHResult(0x80070057);
constexpr HRESULT DSERR_ALLOCATED = MakeHResult(0x8878000A);
constexpr HRESULT DSERR_CONTROLUNAVAIL = MakeHResult(0x8878001E);
constexpr HRESULT DSERR_INVALIDCALL = MakeHResult(0x88780032);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = MakeHResult(0x88780046);
constexpr HRESULT DSERR_BADFORMAT = MakeHResult(0x88780064);
constexpr HRESULT DSERR_NODRIVER = MakeHResult(0x88780078);
constexpr HRESULT DSERR_ALREADYINITIALIZED = MakeHResult(0x88780082);
constexpr HRESULT DSERR_BUFFERLOST = MakeHResult(0x88780096);
constexpr HRESULT DSERR_OTHERAPPHASPRIO = MakeHResult(0x887800A0);
constexpr HRESULT DSERR_UNINITIALIZED = MakeHResult(0x887800AA);

constexpr IID IID_IDirectSound = ole::Guid("{279AFA83-4981-11CE-A521-0020AF0BE560}");
constexpr IID IID_IDirectSoundBuffer = ole::Guid("{279AFA85-4981-11CE-A521-0020AF0BE560}");
constexpr IID IID_IDirectSound3DListener = ole::Guid("{279AFA84-4981-11CE-A521-0020AF0BE560}");
constexpr IID IID_IDirectSound3DBuffer = ole::Guid("{279AFA86-4981-11CE-A521-0020AF0BE560}");
constexpr CLSID CLSID_A3d = ole::Guid("{D8F1EEE0-F634-11CF-8700-00A0245D918B}");
constexpr CLSID CLSID_DirectSound = ole::Guid("{47D4D946-62E8-11CF-93BC-444553540000}");

struct IDirectSoundBuffer;

struct IDirectSound : IUnknown {
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                      IUnknown* outer) = 0;
    virtual HRESULT SetCooperativeLevel(HWND owner, DWORD level) = 0;
    // Opens the device of an object made through the class factory; nullptr or GUID_NULL: default.
    virtual HRESULT Initialize(const GUID* device) = 0;
};

struct IDirectSoundBuffer : IUnknown {
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2,
                         DWORD flags) = 0;
    virtual HRESULT Unlock(void* p1, DWORD n1, void* p2, DWORD n2) = 0;
    virtual HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
};

struct IDirectSound3DBuffer : IUnknown {
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetMinDistance(float distance, DWORD apply) = 0;
    virtual HRESULT SetMaxDistance(float distance, DWORD apply) = 0;
    virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
    virtual HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) = 0;
};

struct IDirectSound3DListener : IUnknown {
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                                   float topZ, DWORD apply) = 0;
    virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetDopplerFactor(float factor, DWORD apply) = 0;
    virtual HRESULT SetDistanceFactor(float factor, DWORD apply) = 0;
    virtual HRESULT SetRolloffFactor(float factor, DWORD apply) = 0;
};

// Both open the default output device (the user's OpenAL Soft configuration applies);
// DSERR_NODRIVER when there is none. `device` must be null or GUID_NULL, `outer` null.
HRESULT A3dCreate(const GUID* device, IDirectSound** ds, IUnknown* outer);
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** ds, IUnknown* outer);

namespace sound {
// Serves CLSID_A3d and CLSID_DirectSound through the component model (uninitialised objects).
// Called once by the layer on first use; safe to call again.
void RegisterClasses();
} // namespace sound
