// The glide's rule and the thread that follows it in real time.

#include "stage/Glide.h"

#include "sound/output.h"

#include <cmath>

namespace stage {

Point GlideAt(const std::vector<PathSample>& samples, double ms) {
    if (samples.empty())
        return {};
    const double at = std::isfinite(ms) ? ms / SAMPLE_MS : 0.0;
    const PathSample& last = samples.back();
    if (!(at > 0.0))
        return {double(samples.front().x), double(samples.front().y), double(samples.front().z)};
    if (at >= double(samples.size() - 1))
        return {double(last.x), double(last.y), double(last.z)};
    const size_t i = size_t(at);
    const double t = at - double(i);
    const PathSample& a = samples[i];
    const PathSample& b = samples[i + 1];
    auto mix = [t](int from, int to) { return double(from) + (double(to) - double(from)) * t; };
    return {mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z)};
}

PositionGlide::~PositionGlide() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = true;
        m_buffer = nullptr;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void PositionGlide::Bind(IDirectSound3DBuffer* buffer) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_buffer = buffer;
    m_gliding = false;
    if (buffer)
        return;
    m_wake.notify_all();
    m_letGo.wait(hold, [this] { return !m_holdsDevice; });
}

void PositionGlide::Place(float x, float y, float z) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_gliding = false;
    if (m_buffer)
        m_buffer->SetPosition(x, y, z, DS3D_IMMEDIATE);
}

void PositionGlide::Start(Course course, std::chrono::steady_clock::time_point origin, Point end) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_buffer || !course)
            return;
        m_course = std::move(course);
        m_end = end;
        m_origin = origin;
        m_mixOrigin = -1;
        m_gliding = true;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_all();
}

PositionGlide::Course PositionGlide::Once(std::vector<PathSample> samples) {
    return [samples = std::move(samples)](double ms, Point& at) {
        at = GlideAt(samples, ms);
        return !samples.empty() && ms < double(samples.size()) * SAMPLE_MS;
    };
}

void PositionGlide::Stop() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_gliding = false;
}

bool PositionGlide::Gliding() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_gliding;
}

void PositionGlide::Run() {
    // A position missed in one update holds the sound still for that update: the thread must
    // be woken in time even beside a busy compiler.
    sound::KeepUpWithTheMixer();
    using clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> hold(m_lock);
    int64_t placedFor = -1; // the update (on the mixer's clock) the last position was set for
    while (!m_quit) {
        if (!m_gliding || !m_buffer) {
            // Idle: the device is let go, so a buffer that goes can take its device with it.
            LetGo();
            placedFor = -1;
            m_wake.wait(hold, [this] { return m_quit || (m_gliding && m_buffer); });
            continue;
        }
        const clock::time_point now = clock::now();
        if (now < m_origin) {
            m_wake.wait_until(hold, m_origin);
            continue;
        }
        // The path's time on the mixer's clock where the device has one: the sound then moves
        // at the pace the mix is written, however the thread's wake-ups fall. The position aims
        // at the end of the coming update, as each step of a bounce aims at its own end.
        double starts = std::chrono::duration<double, std::milli>(now - m_origin).count(), aim = starts;
        sound::MixClock mix;
        std::chrono::nanoseconds next = kStep;
        if (sound::MixedTime(m_buffer, mix)) {
            if (m_mixOrigin < 0)
                m_mixOrigin = mix.mixedNs - int64_t(starts * 1e6);
            starts = double(mix.mixedNs - m_mixOrigin) / 1e6;
            aim = starts + double(mix.updateNs) / 1e6;
            // One position for each update the mixer makes, a little more often than it makes
            // them, so none is missed.
            if (mix.updateNs > 0)
                next = std::chrono::nanoseconds(mix.updateNs * 9 / 10);
            if (mix.mixedNs == placedFor) {
                m_wake.wait_until(hold, now + next / 4);
                continue;
            }
            placedFor = mix.mixedNs;
        }
        // The course decides where the coming update starts; past its end the sound goes to its
        // end place.
        Point p;
        const bool done = !m_course(starts, p);
        if (done)
            p = m_end;
        else
            m_course(aim, p);
        m_buffer->SetPosition(float(p.x), float(p.y), float(p.z), DS3D_IMMEDIATE);
        m_holdsDevice = true;
        if (done) {
            m_gliding = false;
            continue;
        }
        m_wake.wait_until(hold, now + next);
    }
    LetGo();
}

void PositionGlide::LetGo() {
    if (!m_holdsDevice)
        return;
    sound::ForgetThreadDevice();
    m_holdsDevice = false;
    m_letGo.notify_all();
}

} // namespace stage
