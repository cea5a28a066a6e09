#pragma once
// How the device mixes for the ear: binaural (HRTF) for headphones, pair-wise panning for
// speakers, or as the user's OpenAL Soft configuration says. The layer keeps one choice for the
// process; devices opened for the bounce take their own.

#include "ole/com.h"
#include "sound/mixchannels.h"

#include <cstdint>
#include <memory>
#include <string>

struct IDirectSound;
struct IDirectSound3DBuffer;

namespace sound {

enum class OutputMode { Configured, Headphones, Speakers };

struct OutputState {
    OutputMode requested = OutputMode::Configured;
    // What the device mixes with now.
    bool hrtf = false;
    // Headphones were asked for and OpenAL Soft refused them: the device stays on speakers and
    // `status` names the reason ("ALC_HRTF_UNSUPPORTED_FORMAT_SOFT", ...).
    bool refused = false;
    std::string status;
    // The data set OpenAL Soft mixes headphones with (its list entry), when it does.
    std::string hrtfSpecifier;
    // A chosen SOFA data set this device could not take, and why; it mixes with the one before.
    std::string dataSetError;
};

// Applies at once to every open output device (reset in place: playing sounds go on) and to every
// one opened later, the test loopback included. Without an open device the state reports no HRTF.
OutputState SetOutputMode(OutputMode mode);
OutputMode GetOutputMode();
// What the most recently opened output device mixes with under the current choice.
OutputState CurrentOutput();
// The ALC_HRTF_STATUS_SOFT value's name.
std::string HrtfStatusName(int status);

// A thread of the program's own that made sound calls (a glide) lets go of the device it used,
// so the device can close: the layer makes a device current per thread.
void ForgetThreadDevice();

// The calling thread acts once in each of the mixer's updates (a glide): it asks the scheduler
// for short turns, so that on a busy machine it is woken within a fraction of an update, not
// after another program's whole turn. Its nice value and policy stay as they are. False where the
// kernel refuses; kernels before 6.12 take the request and ignore it.
bool KeepUpWithTheMixer();

// How far the device `buffer` plays on has mixed, and how long one of its updates lasts (a
// position set now is mixed in the next update, faded in across it, so heard in full at that
// update's end): the clock a glide follows, so the sound moves at the pace the mixer writes it.
struct MixClock {
    int64_t mixedNs = 0;
    int64_t updateNs = 0;
};
// False when the layer or the library cannot tell.
bool MixedTime(IDirectSound3DBuffer* buffer, MixClock& clock);

// A device of its own that mixes into memory on the calling thread as fast as it can (the bounce):
// 32-bit float at `rate`, stereo or the layout asked for. Independent of the process-wide choice
// and of the test seams.
class OfflineDevice {
public:
    ~OfflineDevice();
    OfflineDevice(const OfflineDevice&) = delete;
    OfflineDevice& operator=(const OfflineDevice&) = delete;

    // DS_OK, DSERR_NODRIVER without the loopback extension, DSERR_UNSUPPORTED when headphones were
    // asked for and refused (`state` then names the status), or when the SOFA data set `headData`
    // cannot be used (`state->dataSetError` says why).
    static HRESULT Open(int rate, OutputMode mode, std::unique_ptr<OfflineDevice>& out,
                        OutputState* state = nullptr, MixChannels channels = MixChannels::Stereo,
                        const std::string& headData = {});

    // Borrowed; valid while this object lives. Buffers made on it may outlive it.
    IDirectSound* DirectSound() const { return m_ds; }
    int Rate() const { return m_rate; }
    const OutputState& State() const { return m_state; }
    int Channels() const { return m_channels; }
    // Mixes `frames` interleaved frames of Channels() channels into `out`.
    void Render(float* out, int frames);

    struct Impl;

private:
    OfflineDevice() = default;
    IDirectSound* m_ds = nullptr;
    int m_rate = 0;
    int m_channels = 2;
    OutputState m_state;
    std::shared_ptr<Impl> m_impl;
};

} // namespace sound
