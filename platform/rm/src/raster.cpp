#include "rm/raster.h"

namespace rm::raster {

uint32_t Pack(glm::vec3 c, uint32_t shades) {
    c = glm::clamp(c, glm::vec3(0.0f), glm::vec3(1.0f));
    if (shades < 256) {
        float levels = static_cast<float>(shades - 1);
        c = glm::round(c * levels) / levels;
    }
    auto ch = [](float v) { return static_cast<uint32_t>(std::lround(v * 255.0f)); };
    return 0xff000000u | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

} // namespace rm::raster
