#pragma once
// The sound device the program plays through, and the one way sound-layer failures reach the user.

#include "sound/dsound.h"
#include "stage/Stage.h"

constexpr int AUDIO_A3D = 0;
constexpr int AUDIO_DIRECTSOUND = 1;
constexpr int AUDIO_NONE = 2;

class CAudioDevice {
public:
    CAudioDevice() = default;
    // Releases nothing: the owner calls ReleaseDevice first.
    ~CAudioDevice();
    CAudioDevice(const CAudioDevice&) = delete;
    CAudioDevice& operator=(const CAudioDevice&) = delete;

    // Opens the device of `kind` (through the class factory when `comInit`); reports and cleans
    // up its own failures.
    HRESULT CreateDevice(HWND owner, int kind, BOOL comInit);
    HRESULT ReleaseDevice();
    // "A3d Error ---> <name>" in a modal error box owned by the foreground window.
    static void ReportError(HRESULT hr);

    IDirectSound* m_pDirectSound = nullptr;
    int m_nKind = AUDIO_NONE;
    BOOL m_bComInit = 0;
    HWND m_hWndOwner = nullptr;
};
