#pragma once
// The channel layouts a bounce writes: stereo (or binaural), quad, 5.1 and 7.1 as OpenAL Soft mixes
// them, and first- to third-order Ambisonics in the AmbiX convention (ACN order, SN3D).

#include "sound/mixchannels.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace render {

enum class Layout { Stereo, Quad, Surround51, Surround71, AmbiX1, AmbiX2, AmbiX3 };

struct LayoutInfo {
    Layout layout;
    const char* name; // as the command line and the settings file spell it: "stereo", "5.1", "ambix2"
    int channels;
    // WAVE_FORMAT_EXTENSIBLE's speaker positions, in the file's channel order; 0 for Ambisonics.
    uint32_t channelMask;
    int ambisonicOrder;     // 0 for speaker layouts
    sound::MixChannels mix; // what the loopback device mixes: Ambisonics are encoded from mono
};

// Every layout, stereo first.
inline constexpr LayoutInfo LAYOUTS[] = {
    {Layout::Stereo, "stereo", 2, 0x3, 0, sound::MixChannels::Stereo},
    {Layout::Quad, "quad", 4, 0x33, 0, sound::MixChannels::Quad},
    // OpenAL Soft's 5.1 has side surrounds.
    {Layout::Surround51, "5.1", 6, 0x60F, 0, sound::MixChannels::Surround51},
    {Layout::Surround71, "7.1", 8, 0x63F, 0, sound::MixChannels::Surround71},
    {Layout::AmbiX1, "ambix1", 4, 0, 1, sound::MixChannels::Mono},
    {Layout::AmbiX2, "ambix2", 9, 0, 2, sound::MixChannels::Mono},
    {Layout::AmbiX3, "ambix3", 16, 0, 3, sound::MixChannels::Mono},
};

const LayoutInfo& InfoOf(Layout layout);
// nullopt for a name that is none of LAYOUTS.
std::optional<Layout> LayoutNamed(std::string_view name);

} // namespace render
