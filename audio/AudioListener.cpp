// The listener: the device's primary buffer and its 3D listener interface.

#include "AudioListener.h"

HRESULT CAudioListener::CreateListener(IDirectSound* ds) {
    m_pDirectSound = ds;
    if (!m_pDirectSound)
        return -1;
    DSBUFFERDESC desc{};
    desc.dwSize = 20;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    HRESULT hr = m_pDirectSound->CreateSoundBuffer(&desc, &m_pPrimaryBuffer, nullptr);
    if (hr != DS_OK) {
        ReportError(hr);
        m_pDirectSound = nullptr;
        return hr;
    }
    hr = m_pPrimaryBuffer->QueryInterface(IID_IDirectSound3DListener,
                                          reinterpret_cast<void**>(&m_pListener3D));
    if (hr == DS_OK)
        hr = m_pListener3D->SetDopplerFactor(m_fDopplerFactor, DS3D_IMMEDIATE);
    if (hr == DS_OK)
        hr = m_pListener3D->SetDistanceFactor(m_fDistanceFactor, DS3D_IMMEDIATE);
    if (hr == DS_OK)
        hr = m_pListener3D->SetRolloffFactor(m_fRolloffFactor, DS3D_IMMEDIATE);
    if (hr != DS_OK) {
        ReportError(hr);
        ReleaseListener();
        // Borrowed: the device releases it.
        m_pDirectSound = nullptr;
        return hr;
    }
    return DS_OK;
}

HRESULT CAudioListener::ReleaseListener() {
    if (m_pListener3D) {
        HRESULT hr = static_cast<HRESULT>(m_pListener3D->Release());
        if (FAILED(hr))
            return hr;
        m_pListener3D = nullptr;
    }
    if (m_pPrimaryBuffer) {
        HRESULT hr = m_pPrimaryBuffer->Stop();
        if (FAILED(hr))
            return hr;
        hr = static_cast<HRESULT>(m_pPrimaryBuffer->Release());
        if (FAILED(hr))
            return hr;
        m_pPrimaryBuffer = nullptr;
    }
    m_fDopplerFactor = 1.0f;
    m_fDistanceFactor = 1.0f;
    m_fRolloffFactor = 1.0f;
    return DS_OK;
}
