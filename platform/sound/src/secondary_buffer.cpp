// A static secondary buffer: the samples of one sound, written through Lock and Unlock.

#include "secondary_buffer.h"
#include "buffer3d.h"
#include "object.h"

namespace sound::detail {
namespace {

class SecondaryBuffer final : public Object<IDirectSoundBuffer> {
public:
    explicit SecondaryBuffer(std::shared_ptr<Voice> voice)
        : Object("IDirectSoundBuffer"), m_voice(std::move(voice)) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        SOUND_FAULT("IDirectSoundBuffer::QueryInterface");
        if (riid == IID_IDirectSound3DBuffer) {
            if (!ppv)
                return E_POINTER;
            if (!m_voice->is3D) {
                *ppv = nullptr;
                return E_NOINTERFACE;
            }
            *ppv = NewBuffer3D(m_voice);
            return S_OK;
        }
        return Answer(this, riid, IID_IDirectSoundBuffer, ppv);
    }
    // The buffer is circular: a region running past its end continues at its start.
    HRESULT Lock(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2,
                 DWORD flags) override {
        SOUND_FAULT("IDirectSoundBuffer::Lock", double(offset), double(bytes), double(flags));
        constexpr DWORD kEntireBuffer = 0x2;
        if (!p1 || !n1)
            return DSERR_INVALIDPARAM;
        Voice& v = *m_voice;
        if (flags & kEntireBuffer) {
            offset = 0;
            bytes = v.bytes;
        }
        if (offset >= v.bytes || bytes == 0 || bytes > v.bytes)
            return DSERR_INVALIDPARAM;
        DWORD first = std::min(bytes, v.bytes - offset);
        *p1 = v.data + offset;
        *n1 = first;
        if (p2)
            *p2 = first < bytes ? v.data : nullptr;
        if (n2)
            *n2 = first < bytes ? bytes - first : 0;
        if (first < bytes && !p2)
            return DSERR_INVALIDPARAM;
        return DS_OK;
    }
    HRESULT Unlock(void* p1, DWORD n1, void* p2, DWORD n2) override {
        SOUND_FAULT("IDirectSoundBuffer::Unlock", double(n1), double(n2));
        Voice& v = *m_voice;
        auto inside = [&](void* p, DWORD n) {
            BYTE* b = static_cast<BYTE*>(p);
            return !p || (b >= v.data && n <= v.bytes && DWORD(b - v.data) <= v.bytes - n);
        };
        if (!p1 || !inside(p1, n1) || !inside(p2, n2))
            return DSERR_INVALIDPARAM;
        return v.Upload();
    }
    HRESULT Play(DWORD, DWORD, DWORD flags) override {
        SOUND_FAULT("IDirectSoundBuffer::Play", double(flags));
        Voice& v = *m_voice;
        v.device->Use();
        alSourcei(v.source, AL_LOOPING, (flags & DSBPLAY_LOOPING) ? AL_TRUE : AL_FALSE);
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // Playing on goes on from where it is; only the looping follows the new flags.
        if (state != AL_PLAYING) {
            v.device->Wake();
            alSourcePlay(v.source);
        }
        return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
    }
    // Stopping keeps the play position, so the next Play continues from it.
    HRESULT Stop() override {
        SOUND_FAULT("IDirectSoundBuffer::Stop");
        Voice& v = *m_voice;
        v.device->Use();
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING)
            alSourcePause(v.source);
        return DS_OK;
    }

private:
    std::shared_ptr<Voice> m_voice;
};

} // namespace

IDirectSoundBuffer* NewSecondaryBuffer(std::shared_ptr<Voice> voice) {
    return new SecondaryBuffer(std::move(voice));
}

} // namespace sound::detail
