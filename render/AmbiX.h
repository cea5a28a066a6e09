#pragma once
// A mono signal placed in an Ambisonic sound field, AmbiX convention: ACN channel order, SN3D
// normalisation, X ahead, Y left, Z up. The signal already carries the distance gain (W = signal).

#include <array>

namespace render {

class AmbiXEncoder {
public:
    static constexpr int kMaxChannels = 16;

    explicit AmbiXEncoder(int order);
    int Channels() const { return m_channels; }
    // The direction to aim at by the end of the next block, in Quorvel's sound coordinates (+X right,
    // +Y up, +Z ahead) as seen from the listener. At the listener itself only W carries the sound.
    void Aim(double x, double y, double z);
    // Encodes `frames` samples of `mono` into interleaved channels, gliding each gain from where
    // the last block ended to the aimed one, as the mixer fades its gains across a step.
    void Encode(const float* mono, int frames, float* out);

    // The SN3D gains of the unit direction (x ahead, y left, z up), ACN order, for orders 0 to 3.
    static std::array<float, kMaxChannels> Gains(double x, double y, double z);

private:
    int m_channels;
    bool m_aimed = false;
    std::array<float, kMaxChannels> m_from{};
    std::array<float, kMaxChannels> m_to{};
};

} // namespace render
