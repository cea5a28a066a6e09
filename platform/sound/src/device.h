#pragma once
// The shared state behind one opened device: the OpenAL device and context, and the voices that
// follow the listener's rolloff factor. Buffers keep it alive, so a device released before its
// buffers closes only when the last of them goes.

#include "sound/dsound.h"
#include "sound/output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sound::detail {

struct Voice;

struct Device {
    ALCdevice* alcDevice = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    // Output devices (and the test loopback) follow the process-wide output choice; the bounce's
    // devices keep the one they were opened with.
    bool followsChoice = false;
    // The attributes the device was opened with, less the HRTF request (a reset repeats them).
    std::vector<ALCint> attrs;
    OutputState output;
    // The SOFA data set a bounce's device mixes headphones with ("" for the built-in data); the
    // devices that follow the choice take the process-wide one. `wantedHrtf` is its list entry.
    std::string headData;
    std::string wantedHrtf;
    float rolloff = 1.0f;
    std::set<Voice*> voices3D;

    ~Device();
    // Makes this device's context the calling thread's before any AL call (a bounce mixes on a
    // thread of its own while the program plays on).
    void Use() const;
    // An output device starts mixing with its first voice: until then its mixer would wake
    // every period to mix silence. Paused before the context is made, woken before a voice
    // plays. It is not paused again once it runs: OpenAL Soft's wave file writer (1.19) writes
    // on over its file's head after a stop and a start, and the program's sound, once chosen,
    // plays until the device closes.
    void SleepBeforeStart();
    void Wake();

private:
    bool m_paused = false;
};

// Opens the output device (or the test loopback device) with a short mixing period, or takes
// the one opened beside the start.
HRESULT OpenDevice(std::shared_ptr<Device>& out);
// The steps of that opening, for the one beside the start (earlydevice.cpp). The period file
// (its name, or "" when the user's own configuration stands) is asked for before the opening and
// forgotten (its variable and the file) after it, on the thread that owns the environment. The
// device is opened and paused (`out` holds it even when opening fails, for the caller to close)
// and given its context on any thread, and adopted by the choice and the test seams on the
// thread that makes choices.
std::string AskShortPeriodOnce();
void ForgetShortPeriod(const std::string& periodFile);
HRESULT OpenPausedDevice(int loopRate, std::shared_ptr<Device>& out);
HRESULT CreateContext(Device& dev, OutputMode mode);
void AdoptOutputDevice(Device& dev);
// The device opened beside the start, if one is waiting and the seams are still those it was
// opened under: true, with `hr` what opening it gave. Taken once.
bool TakeEarlyDevice(HRESULT& hr, std::shared_ptr<Device>& out);
// Every change of the output choice first adopts a device opening beside the start, so the change
// reaches it as it reaches every open device.
void AdoptEarlyDevice();
// Opens a loopback device of its own (float at `rate`, stereo unless `channels` names another
// loopback format, with the head data set `headData` for headphones) for the bounce.
HRESULT OpenOfflineDevice(int rate, OutputMode mode, std::shared_ptr<Device>& out,
                          ALCint channels = ALC_STEREO_SOFT, const std::string& headData = {});
// Resets the device in place for `mode` (sources keep playing) and reads back what it mixes with.
void ResetDevice(Device& dev, OutputMode mode);
// The output devices that follow the choice (output.cpp keeps them): remembering one returns the
// choice in force.
OutputMode RememberOutputDevice(Device* dev);
void ForgetOutputDevice(Device* dev);
std::string HrtfStatusName(int status);
void ForgetThreadDevice();
// The rates of the devices that follow the choice, and a reset of each under the current choice
// (the state of the last); output.cpp keeps them.
std::vector<int> OutputDeviceRates();
OutputState ResetOutputDevices();
// The data set of the device into its attribute list (headdata.cpp), and what it mixes with after
// a reset.
int DeviceRate(const Device& dev);
void AddHeadData(Device& dev, std::vector<ALCint>& attrs);
void ReadBackHeadData(Device& dev);

// A secondary buffer's samples and the OpenAL source that plays them. Shared by the buffer and
// its 3D interface, so either may be released first.
struct Voice {
    std::shared_ptr<Device> device;
    WAVEFORMATEX format{};
    bool is3D = false;
    BYTE* data = nullptr;
    DWORD bytes = 0;
    ALuint source = 0;
    ALuint buffer = 0;
    // What the caller set; OpenAL gets the mapped values.
    float position[3] = {0, 0, 0};
    float minDistance = DS3D_DEFAULTMINDISTANCE;
    float maxDistance = DS3D_DEFAULTMAXDISTANCE;
    DWORD mode = DS3DMODE_NORMAL;

    ~Voice();
    // Hands the samples to OpenAL (3D voices are mixed down to mono so they can be placed).
    HRESULT Upload();
    void ApplyPosition();
    void ApplyDistances();
};

// Counts layer objects alive (tests check that everything was released).
void CountObject(int delta);

// Fault plan hook: true when the installed plan wants `op` to fail with `code`.
bool Fault(const char* op, std::vector<double> args, HRESULT& code);

// OpenAL's reference distance for a minimum distance: 0 (or less) would silence an inverse
// distance law or switch attenuation off, so it is taken as the default one unit.
float ReferenceDistance(float minDistance);

} // namespace sound::detail
