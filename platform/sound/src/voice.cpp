// A voice: the OpenAL source and buffer behind one secondary buffer. OpenAL is right-handed,
// our positions left-handed: every z passed down is negated.

#include "device.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace sound::detail {

Voice::~Voice() {
    if (device) {
        device->voices3D.erase(this);
        device->Use();
        if (source) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
        }
        if (buffer)
            alDeleteBuffers(1, &buffer);
    }
    std::free(data);
}

namespace {
// Both channels of `frames` frames mixed into one, as OpenAL places only mono sources.
void MixToMono(const BYTE* in, DWORD frames, bool eight, BYTE* out) {
    if (eight) {
        for (DWORD i = 0; i < frames; ++i)
            out[i] = BYTE((unsigned(in[2 * i]) + in[2 * i + 1]) / 2);
    } else {
        const int16_t* from = reinterpret_cast<const int16_t*>(in);
        int16_t* to = reinterpret_cast<int16_t*>(out);
        for (DWORD i = 0; i < frames; ++i)
            to[i] = int16_t((int(from[2 * i]) + from[2 * i + 1]) / 2);
    }
}

// OpenAL Soft's buffer mapping (AL_SOFT_map_buffer; experimental in 1.19), when the library has it.
struct MapCalls {
    using Bits = unsigned int; // ALbitfieldSOFT, which 1.19's headers do not declare
    using Storage = void(AL_APIENTRY*)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei, Bits);
    using Map = void*(AL_APIENTRY*)(ALuint, ALsizei, ALsizei, Bits);
    using Unmap = void(AL_APIENTRY*)(ALuint);
    Storage storage = nullptr;
    Map map = nullptr;
    Unmap unmap = nullptr;
};

const MapCalls& BufferMapping() {
    static const MapCalls calls = [] {
        MapCalls c;
        if (!alIsExtensionPresent("AL_SOFT_map_buffer") && !alIsExtensionPresent("AL_SOFTX_map_buffer"))
            return c;
        c.storage = reinterpret_cast<MapCalls::Storage>(alGetProcAddress("alBufferStorageSOFT"));
        c.map = reinterpret_cast<MapCalls::Map>(alGetProcAddress("alMapBufferSOFT"));
        c.unmap = reinterpret_cast<MapCalls::Unmap>(alGetProcAddress("alUnmapBufferSOFT"));
        if (!c.storage || !c.map || !c.unmap)
            c = {};
        return c;
    }();
    return calls;
}

// The mono mix written straight into storage OpenAL makes for it, so no mixed copy of a long
// sound is held beside the buffer's own samples and OpenAL's. False when the library cannot take
// it that way (the buffer is then filled from a copy).
bool UploadMonoMapped(ALuint buffer, ALenum format, const BYTE* data, DWORD frames, bool eight,
                      ALsizei rate) {
    constexpr MapCalls::Bits kMapWrite = 0x2; // AL_MAP_WRITE_BIT_SOFT
    const MapCalls& al = BufferMapping();
    const ALsizei size = ALsizei(frames * (eight ? 1 : 2));
    if (!al.storage || size <= 0)
        return false;
    alGetError();
    al.storage(buffer, format, nullptr, size, rate, kMapWrite);
    BYTE* mapped =
        alGetError() == AL_NO_ERROR ? static_cast<BYTE*>(al.map(buffer, 0, size, kMapWrite)) : nullptr;
    if (!mapped) {
        alGetError();
        return false;
    }
    MixToMono(data, frames, eight, mapped);
    al.unmap(buffer);
    return alGetError() == AL_NO_ERROR;
}
} // namespace

HRESULT Voice::Upload() {
    device->Use();
    const DWORD frameBytes = format.nBlockAlign;
    const DWORD frames = bytes / frameBytes;
    const bool eight = format.wBitsPerSample == 8;
    const bool stereo = format.nChannels == 2;
    const bool mixed = stereo && is3D;
    ALenum alFormat;
    if (mixed || !stereo)
        alFormat = eight ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    else
        alFormat = eight ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    const ALsizei size = ALsizei(frames * (alFormat == AL_FORMAT_MONO8     ? 1
                                           : alFormat == AL_FORMAT_MONO16  ? 2
                                           : alFormat == AL_FORMAT_STEREO8 ? 2
                                                                           : 4));
    // A buffer in use cannot be refilled: detach it, refill, and carry on from the same place.
    ALint state = AL_INITIAL, offset = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alGetError();
    const ALsizei rate = ALsizei(format.nSamplesPerSec);
    if (!mixed) {
        alBufferData(buffer, alFormat, data, size, rate);
    } else if (!UploadMonoMapped(buffer, alFormat, data, frames, eight, rate)) {
        std::vector<BYTE> mono(size_t(frames) * (eight ? 1 : 2));
        MixToMono(data, frames, eight, mono.data());
        alGetError();
        alBufferData(buffer, alFormat, mono.data(), size, rate);
    }
    if (alGetError() != AL_NO_ERROR)
        return DSERR_OUTOFMEMORY;
    alSourcei(source, AL_BUFFER, ALint(buffer));
    if (state == AL_PLAYING || state == AL_PAUSED) {
        alSourcei(source, AL_SAMPLE_OFFSET, offset);
        if (state == AL_PLAYING)
            alSourcePlay(source);
        else
            alSourcePause(source);
    }
    return DS_OK;
}

void Voice::ApplyPosition() {
    device->Use();
    if (!is3D || mode == DS3DMODE_DISABLE) {
        // Not placed: heard as it is, at the listener.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        return;
    }
    alSourcei(source, AL_SOURCE_RELATIVE, mode == DS3DMODE_HEADRELATIVE ? AL_TRUE : AL_FALSE);
    alSource3f(source, AL_POSITION, position[0], position[1], -position[2]);
}

void Voice::ApplyDistances() {
    device->Use();
    const bool placed = is3D && mode != DS3DMODE_DISABLE;
    alSourcef(source, AL_ROLLOFF_FACTOR, placed ? device->rolloff : 0.0f);
    alSourcef(source, AL_REFERENCE_DISTANCE, ReferenceDistance(minDistance));
    alSourcef(source, AL_MAX_DISTANCE, maxDistance);
}

} // namespace sound::detail
