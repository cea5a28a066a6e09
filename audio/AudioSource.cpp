// The one sound source: a whole WAV file in a static buffer, played looping as a 3D sound.

#include "audio/AudioSource.h"
#include "stage/SoundFile.h"
#include "stage/Stage.h"

#include "ui/prompt.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

bool CAudioSource::ReportRefusedWave(const char* path, bool evenWithoutReason) {
    const WaveRefusal refusal = DiagnoseSound(path);
    if (refusal.kind == WaveRefusal::Kind::None && !evenWithoutReason)
        return false;
    // The path goes in byte for byte: a name from a path file need not be UTF-8.
    std::string text =
        QCoreApplication::translate("CAudioSource", "Error, %1 could not be loaded").toStdString();
    if (const size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, path ? path : "");
    if (refusal.kind != WaveRefusal::Kind::None)
        text += "\n" + QCoreApplication::translate(
                           "CAudioSource",
                           "Reason: %1. Accepted: WAV in any chunk order and sample format, RF64, AIFF, "
                           "FLAC, Ogg Vorbis and Opus.")
                           .arg(QString::fromStdString(stage::RefusalReason(refusal)))
                           .toStdString();
    MessageBoxA(nullptr, text, QCoreApplication::translate("CAudioSource", "A3D Tutorial").toStdString(),
                MB_ICONERROR | MB_OK);
    return true;
}

HRESULT CAudioSource::CreateSource(IDirectSound* ds, const char* path, int location, BOOL play, BOOL loop,
                                   BOOL want3D) {
    m_pDirectSound = ds;
    if (!m_pDirectSound)
        return -1;
    DSBUFFERDESC desc{};
    desc.dwSize = 20;
    desc.dwFlags = SOURCE_BUFFER_FLAGS;
    if (location == LOC_SOFTWARE)
        desc.dwFlags |= DSBCAPS_LOCSOFTWARE;
    else if (location == LOC_HARDWARE)
        desc.dwFlags |= DSBCAPS_LOCHARDWARE;
    desc.dwReserved = 0;

    WaveInfo info;
    BYTE* samples = ReadSoundFile(path, &info, WAVE_MAX_DATA_BYTES);
    // Refused before its samples are read, with the code the buffer would refuse it with after;
    // the box then names the file's reason (a data chunk too large for one sound buffer).
    if (!samples && info.dwDataSize > WAVE_MAX_DATA_BYTES)
        return DSERR_INVALIDPARAM;
    if (!samples) {
        ReportRefusedWave(path, true);
        return -1;
    }
    WAVEFORMATEX format = WaveFormatOf(info);
    desc.dwBufferBytes = info.dwDataSize;
    desc.lpwfxFormat = &format;

    m_pBuffer = nullptr;
    m_pBuffer3D = nullptr;
    HRESULT hr = m_pDirectSound->CreateSoundBuffer(&desc, &m_pBuffer, nullptr);
    if (hr != DS_OK) {
        std::free(samples);
        return hr;
    }
    void* region1 = nullptr;
    void* region2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    hr = m_pBuffer->Lock(0, info.dwDataSize, &region1, &bytes1, &region2, &bytes2, 0);
    if (hr != DS_OK) {
        if (region1)
            m_pBuffer->Unlock(region1, info.dwDataSize, region2, 0);
        m_pBuffer->Release();
        m_pBuffer = nullptr;
        std::free(samples);
        return hr;
    }
    // Never past the region the layer handed out, whatever it made of the request.
    std::memcpy(region1, samples, std::min(info.dwDataSize, bytes1));
    hr = m_pBuffer->Unlock(region1, info.dwDataSize, region2, 0);
    if (hr != DS_OK) {
        m_pBuffer->Unlock(region1, info.dwDataSize, region2, 0);
        m_pBuffer->Release();
        m_pBuffer = nullptr;
        std::free(samples);
        return hr;
    }
    std::free(samples);

    if (want3D) {
        hr = Query3DBuffer();
        if (FAILED(hr))
            return hr;
    }
    m_nState = SOURCE_LOADED;
    m_bLoop = loop;
    if (play)
        return Play();
    return DS_OK;
}

HRESULT CAudioSource::Query3DBuffer() {
    if (!m_pBuffer)
        return -1;
    if (m_pBuffer3D)
        return DS_OK;
    HRESULT hr = m_pBuffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m_pBuffer3D));
    m_nBufferKind = FAILED(hr) ? BUFFER_2D : BUFFER_3D;
    m_glide.Bind(m_pBuffer3D);
    return hr;
}

HRESULT CAudioSource::ReleaseSource() {
    m_glide.Bind(nullptr);
    if (m_pBuffer3D) {
        HRESULT hr = static_cast<HRESULT>(m_pBuffer3D->Release());
        if (FAILED(hr))
            return hr;
        m_pBuffer3D = nullptr;
    }
    if (m_pBuffer) {
        HRESULT hr = m_pBuffer->Stop();
        if (FAILED(hr))
            return hr;
        hr = static_cast<HRESULT>(m_pBuffer->Release());
        if (FAILED(hr))
            return hr;
        m_pBuffer = nullptr;
    }
    m_nState = SOURCE_EMPTY;
    return DS_OK;
}

HRESULT CAudioSource::Play() {
    switch (m_nState) {
    case SOURCE_EMPTY:
        return -1;
    case SOURCE_PLAYING:
        return DS_OK;
    default:
        // Counts as playing even when the start fails: the caller tears the sound down then.
        m_nState = SOURCE_PLAYING;
        return m_pBuffer->Play(0, 0, m_bLoop ? DSBPLAY_LOOPING : 0);
    }
}
