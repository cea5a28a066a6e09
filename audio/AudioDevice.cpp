// Opening and closing the sound device, and showing sound-layer failures by name.

#include "audio/AudioDevice.h"

#include "ole/create.h"
#include "ui/prompt.h"

#include <QCoreApplication>

#include <string>

CAudioDevice::~CAudioDevice() {
    m_pDirectSound = nullptr;
    m_nKind = AUDIO_NONE;
    m_bComInit = 0;
    m_hWndOwner = nullptr;
}

HRESULT CAudioDevice::CreateDevice(HWND owner, int kind, BOOL comInit) {
    m_hWndOwner = owner;
    m_nKind = kind;
    m_bComInit = comInit;
    HRESULT hr;
    if (m_bComInit) {
        CoInitialize(nullptr);
        hr =
            CoCreateInstance(kind == AUDIO_A3D ? CLSID_A3d : CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IDirectSound, reinterpret_cast<void**>(&m_pDirectSound));
        if (SUCCEEDED(hr)) {
            const GUID defaultDevice{};
            hr = m_pDirectSound->Initialize(&defaultDevice);
        }
    } else {
        hr = kind == AUDIO_A3D ? A3dCreate(nullptr, &m_pDirectSound, nullptr)
                               : DirectSoundCreate(nullptr, &m_pDirectSound, nullptr);
    }
    // Only exactly 0 counts: a positive code from the cooperative level is a failure too.
    if (SUCCEEDED(hr)) {
        hr = m_pDirectSound->SetCooperativeLevel(m_hWndOwner, DSSCL_NORMAL);
        if (hr == DS_OK)
            return DS_OK;
    }
    ReportError(hr);
    ReleaseDevice();
    return hr;
}

HRESULT CAudioDevice::ReleaseDevice() {
    if (m_pDirectSound) {
        HRESULT hr = static_cast<HRESULT>(m_pDirectSound->Release());
        if (FAILED(hr))
            return hr;
        m_pDirectSound = nullptr;
    }
    if (m_bComInit)
        CoUninitialize();
    m_nKind = AUDIO_NONE;
    m_hWndOwner = nullptr;
    m_bComInit = 0;
    return DS_OK;
}

void CAudioDevice::ReportError(HRESULT hr) {
    MessageBoxA(GetForegroundWindow(),
                QCoreApplication::translate("CAudioDevice", "A3d Error ---> %1\n")
                    .arg(QString::fromLatin1(GetErrorName(hr)))
                    .toStdString(),
                QCoreApplication::translate("CAudioDevice", "A3D-Error Information").toStdString(),
                MB_ICONERROR | MB_OK);
}
