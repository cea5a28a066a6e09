#include "AmbiX.h"

#include "stage/Stage.h"

#include <cmath>

namespace render {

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
    // The listener stands on the Z axis (PlaceListener), facing +Z with +Y up.
    const double ahead = z - double(LISTENER_Z), left = -x, up = y;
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

namespace {
// With the channel count fixed the inner loop unrolls and vectorises.
template <int N>
void EncodeInto(const float* __restrict mono, int frames, const float* fromGains, const float* stepGains,
                float* __restrict out) {
    float from[N], step[N];
    for (int c = 0; c < N; ++c) {
        from[c] = fromGains[c];
        step[c] = stepGains[c];
    }
    for (int i = 0; i < frames; ++i) {
        const float s = mono[i], t = float(i + 1);
        float* __restrict frame = out + size_t(i) * N;
        for (int c = 0; c < N; ++c)
            frame[c] = s * (from[c] + step[c] * t);
    }
}
} // namespace

void AmbiXEncoder::Encode(const float* mono, int frames, float* out) {
    std::array<float, kMaxChannels> step{};
    for (int c = 0; c < m_channels; ++c)
        step[size_t(c)] = frames > 0 ? (m_to[size_t(c)] - m_from[size_t(c)]) / float(frames) : 0.0f;
    switch (m_channels) {
    case 4:
        EncodeInto<4>(mono, frames, m_from.data(), step.data(), out);
        break;
    case 9:
        EncodeInto<9>(mono, frames, m_from.data(), step.data(), out);
        break;
    default:
        EncodeInto<16>(mono, frames, m_from.data(), step.data(), out);
        break;
    }
    m_from = m_to;
}

} // namespace render
