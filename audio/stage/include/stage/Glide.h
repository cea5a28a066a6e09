#pragma once
// The position glide: between two path samples the sound moves in a straight line, so a path
// sounds as smooth as it was drawn. One timing rule for the window and the bounce: sample k is
// reached k x 50 ms after the first.

#include "recording/WorkFile.h"
#include "sound/dsound.h"

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace stage {

// One path sample lasts this long, live and in the bounce.
inline constexpr int SAMPLE_MS = 50;

struct Point {
    double x = 0, y = 0, z = 0;
};

// Where the sound is `ms` after the first sample: the first sample before it, the last one after
// the end. In doubles, so sample values of any size glide without overflow.
Point GlideAt(const std::vector<PathSample>& samples, double ms);

// Moves one sound's 3D buffer along a path in real time, on a thread of its own, a few times per
// mixing period of the device; idle (no wake-ups) while nothing glides. Every position the
// program sets goes through it, so the two never interleave.
class PositionGlide {
public:
    PositionGlide() = default;
    ~PositionGlide();
    PositionGlide(const PositionGlide&) = delete;
    PositionGlide& operator=(const PositionGlide&) = delete;

    // The buffer moved (borrowed); null stops every glide and returns once the thread no longer
    // uses the buffer's device.
    void Bind(IDirectSound3DBuffer* buffer);
    // Puts the sound there at once; a glide in progress ends.
    void Place(float x, float y, float z);
    // Where the sound is `ms` after a course's origin; false once the course is over (`at` then
    // holds where it ended).
    using Course = std::function<bool(double ms, Point& at)>;
    // Glides along `course` from `origin` (nothing moves before it); when it is over the sound goes
    // to `end`.
    void Start(Course course, std::chrono::steady_clock::time_point origin, Point end);
    // The course of a path played once: sample k reached k x 50 ms after the origin, the last one
    // held for its 50 ms.
    static Course Once(std::vector<PathSample> samples);
    void Stop();
    bool Gliding() const;

    // Time between two positions where the device cannot tell its mixing clock: under the
    // output device's mixing period (5.3 ms). With the clock, one position per update.
    static constexpr std::chrono::microseconds kStep{2500};

private:
    void Run();
    void LetGo();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    // The thread has the buffer's device current; a buffer that goes waits until it lets go.
    std::condition_variable m_letGo;
    bool m_holdsDevice = false;
    std::thread m_thread;
    IDirectSound3DBuffer* m_buffer = nullptr;
    Course m_course;
    Point m_end;
    std::chrono::steady_clock::time_point m_origin;
    // The origin on the mixer's clock (ns), taken at the glide's first step; -1 before.
    int64_t m_mixOrigin = -1;
    bool m_gliding = false;
    bool m_quit = false;
};

} // namespace stage
