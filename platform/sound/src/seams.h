#pragma once
// What the test seams tell the layer (testing.cpp keeps the state).

#include <AL/alc.h>

namespace sound::detail {

// The loopback rate while a testing::Loopback exists, else 0.
int LoopbackRate();
void RememberLoopbackDevice(ALCdevice* device);
void ForgetLoopbackDevice(ALCdevice* device);
// True while SimulateNoOutputDevice(true) holds.
bool NoDeviceSimulated();

} // namespace sound::detail
