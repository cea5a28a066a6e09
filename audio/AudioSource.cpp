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

namespace {
// Makes the buffer for the sound `info` describes and fills it through its lock: fill(region,
// bytes) writes the samples. On a failure the buffer is released and *out left null.
template <class Fill>
HRESULT FillBuffer(IDirectSound* ds, DSBUFFERDESC& desc, const WaveInfo& info, IDirectSoundBuffer** out,
                   Fill&& fill) {
    WAVEFORMATEX format = WaveFormatOf(info);
    desc.dwBufferBytes = info.dwDataSize;
    desc.lpwfxFormat = &format;
    HRESULT hr = ds->CreateSoundBuffer(&desc, out, nullptr);
    if (hr != DS_OK)
        return hr;
    IDirectSoundBuffer* buffer = *out;
    const auto release = [&] {
        buffer->Release();
        *out = nullptr;
    };
    void* region1 = nullptr;
    void* region2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    hr = buffer->Lock(0, info.dwDataSize, &region1, &bytes1, &region2, &bytes2, 0);
    if (hr != DS_OK) {
        if (region1)
            buffer->Unlock(region1, info.dwDataSize, region2, 0);
        release();
        return hr;
    }
    // Never past the region the layer handed out, whatever it made of the request.
    fill(static_cast<BYTE*>(region1), std::min(info.dwDataSize, bytes1));
    hr = buffer->Unlock(region1, info.dwDataSize, region2, 0);
    if (hr != DS_OK) {
        buffer->Unlock(region1, info.dwDataSize, region2, 0);
        release();
        return hr;
    }
    return DS_OK;
}
} // namespace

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
    SoundReader reader;
    const bool opened = reader.Open(path, &info, WAVE_MAX_DATA_BYTES);
    // Refused before its samples are read, with the code the buffer would refuse it with after;
    // the box then names the file's reason (a data chunk too large for one sound buffer).
    if (!opened && info.dwDataSize > WAVE_MAX_DATA_BYTES)
        return DSERR_INVALIDPARAM;
    if (!opened) {
        ReportRefusedWave(path, true);
        return -1;
    }
    m_pBuffer = nullptr;
    m_pBuffer3D = nullptr;
    // The samples are read straight into the locked buffer: a long sound is never held twice.
    bool cutShort = false;
    HRESULT hr = FillBuffer(m_pDirectSound, desc, info, &m_pBuffer,
                            [&](BYTE* into, DWORD bytes) { cutShort = reader.Read(into, bytes) < bytes; });
    if (hr == DS_OK && cutShort) {
        // A file that ends before its head said keeps the samples that were there, in a buffer
        // of their size: read whole, as the reader gives them, then copied in.
        m_pBuffer->Release();
        m_pBuffer = nullptr;
        BYTE* samples = ReadSoundFile(path, &info, WAVE_MAX_DATA_BYTES);
        if (!samples) {
            ReportRefusedWave(path, true);
            return -1;
        }
        hr = FillBuffer(m_pDirectSound, desc, info, &m_pBuffer,
                        [&](BYTE* into, DWORD bytes) { std::memcpy(into, samples, bytes); });
        std::free(samples);
    }
    if (hr != DS_OK)
        return hr;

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
