// A voice: the OpenAL source and buffer behind one secondary buffer. OpenAL is right-handed,
// our positions left-handed: every z passed down is negated.

#include "device.h"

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

HRESULT Voice::Upload() {
    device->Use();
    const DWORD frameBytes = format.nBlockAlign;
    const DWORD frames = bytes / frameBytes;
    const bool eight = format.wBitsPerSample == 8;
    const bool stereo = format.nChannels == 2;
    ALenum alFormat;
    const void* samples = data;
    std::vector<BYTE> mono;
    if (stereo && is3D) {
        // OpenAL places only mono sources: both channels are mixed into one.
        mono.resize(size_t(frames) * (eight ? 1 : 2));
        if (eight) {
            for (DWORD i = 0; i < frames; ++i)
                mono[i] = BYTE((unsigned(data[2 * i]) + data[2 * i + 1]) / 2);
        } else {
            const int16_t* in = reinterpret_cast<const int16_t*>(data);
            int16_t* outp = reinterpret_cast<int16_t*>(mono.data());
            for (DWORD i = 0; i < frames; ++i)
                outp[i] = int16_t((int(in[2 * i]) + in[2 * i + 1]) / 2);
        }
        samples = mono.data();
        alFormat = eight ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    } else if (stereo) {
        alFormat = eight ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    } else {
        alFormat = eight ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    }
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
    alBufferData(buffer, alFormat, samples, size, ALsizei(format.nSamplesPerSec));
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
