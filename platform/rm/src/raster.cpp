#include "rm/raster.h"

namespace rm::raster {

uint32_t Pack(glm::vec3 c, uint32_t shades) {
    c = glm::clamp(c, glm::vec3(0.0f), glm::vec3(1.0f));
    if (shades < 256) {
        float levels = static_cast<float>(shades - 1);
        c = glm::round(c * levels) / levels;
    }
    // Half up, as the channel is never negative here; a call of lround per channel per pixel
    // was a tenth of a render.
    auto ch = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
    return 0xff000000u | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

} // namespace rm::raster
