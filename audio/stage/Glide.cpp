// The glide's rule and the thread that follows it in real time.

#include "stage/Glide.h"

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
    std::lock_guard<std::mutex> hold(m_lock);
    m_buffer = buffer;
    m_gliding = false;
}

void PositionGlide::Place(float x, float y, float z) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_gliding = false;
    if (m_buffer)
        m_buffer->SetPosition(x, y, z, DS3D_IMMEDIATE);
}

void PositionGlide::Start(std::vector<PathSample> samples, std::chrono::steady_clock::time_point origin) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_buffer || samples.empty())
            return;
        m_samples = std::move(samples);
        m_origin = origin;
        m_gliding = true;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_all();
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
    using clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_quit) {
        if (!m_gliding || !m_buffer) {
            m_wake.wait(hold, [this] { return m_quit || (m_gliding && m_buffer); });
            continue;
        }
        const clock::time_point now = clock::now();
        if (now < m_origin) {
            m_wake.wait_until(hold, m_origin);
            continue;
        }
        const double ms = std::chrono::duration<double, std::milli>(now - m_origin).count();
        const Point p = GlideAt(m_samples, ms);
        m_buffer->SetPosition(float(p.x), float(p.y), float(p.z), DS3D_IMMEDIATE);
        // At the last sample the glide is done: it holds there without waking.
        if (ms >= double(m_samples.size() - 1) * SAMPLE_MS) {
            m_gliding = false;
            continue;
        }
        m_wake.wait_until(hold, now + kStep);
    }
}

} // namespace stage
