#include "AmbiX.h"

#include <cmath>

namespace render {

namespace {
// Where PlaceListener puts the listener; it faces +Z with +Y up.
constexpr double LISTENER_X = 0.0, LISTENER_Y = 0.0, LISTENER_Z = -5.0;
} // namespace

AmbiXEncoder::AmbiXEncoder(int order) : m_channels((order + 1) * (order + 1)) {}

std::array<float, AmbiXEncoder::kMaxChannels> AmbiXEncoder::Gains(double x, double y, double z) {
    const double s3 = std::sqrt(3.0), s15 = std::sqrt(15.0), s58 = std::sqrt(5.0 / 8.0),
                 s38 = std::sqrt(3.0 / 8.0);
    const double xx = x * x, yy = y * y, zz = z * z;
    return {float(1.0),
            float(y),
            float(z),
            float(x),
            float(s3 * x * y),
            float(s3 * y * z),
            float(0.5 * (3 * zz - 1)),
            float(s3 * x * z),
            float(s3 / 2 * (xx - yy)),
            float(s58 * y * (3 * xx - yy)),
            float(s15 * x * y * z),
            float(s38 * y * (5 * zz - 1)),
            float(0.5 * z * (5 * zz - 3)),
            float(s38 * x * (5 * zz - 1)),
            float(s15 / 2 * z * (xx - yy)),
            float(s58 * x * (xx - 3 * yy))};
}

void AmbiXEncoder::Aim(double x, double y, double z) {
    // From the listener's place, turned into AmbiX axes: ahead is Quorvel's +Z, left its -X.
    const double ahead = z - LISTENER_Z, left = -(x - LISTENER_X), up = y - LISTENER_Y;
    const double r = std::sqrt(ahead * ahead + left * left + up * up);
    if (r < 1e-9) {
        m_to = {};
        m_to[0] = 1.0f;
    } else {
        m_to = Gains(ahead / r, left / r, up / r);
    }
    // The first aim holds from the start, as the mixer starts a sound where it is placed.
    if (!m_aimed)
        m_from = m_to;
    m_aimed = true;
}

void AmbiXEncoder::Encode(const float* mono, int frames, float* out) {
    const int n = m_channels;
    std::array<float, kMaxChannels> step{};
    for (int c = 0; c < n; ++c)
        step[size_t(c)] = frames > 0 ? (m_to[size_t(c)] - m_from[size_t(c)]) / float(frames) : 0.0f;
    for (int i = 0; i < frames; ++i) {
        const float s = mono[i];
        const float t = float(i + 1);
        float* frame = out + size_t(i) * size_t(n);
        for (int c = 0; c < n; ++c)
            frame[c] = s * (m_from[size_t(c)] + step[size_t(c)] * t);
    }
    m_from = m_to;
}

} // namespace render
