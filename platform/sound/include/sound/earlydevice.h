#pragma once
// The program's output device opened on a worker thread while its window is being made, so that
// the sound is ready when the window asks for it: opening a device and making its context costs
// about 10 ms, most of it clearing the mixer's memory.

#include <memory>

namespace sound {

// Made once the program knows it will show a window, on the thread that will open its sound and
// make the output choice, before that thread starts any other: it may set the environment (the
// short mixing period) for the library, which the worker then reads. The next output device the
// layer opens (A3dCreate, DirectSoundCreate, Initialize) is this one, waited for if it is not
// ready, unless the test seams changed meanwhile; a change of the output choice before then waits
// for it and reaches it as it reaches every open device. A device never taken is closed when this
// goes, without its context when that is not made yet. One at a time; without one, devices open
// as they always do.
class EarlyDevice {
public:
    EarlyDevice();
    ~EarlyDevice();
    EarlyDevice(const EarlyDevice&) = delete;
    EarlyDevice& operator=(const EarlyDevice&) = delete;

    struct Opening;

private:
    std::unique_ptr<Opening> m_opening;
};

} // namespace sound
