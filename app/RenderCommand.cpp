#include "RenderCommand.h"

#include "app/OutputChoice.h"
#include "render/Bounce.h"

#include <cstdio>

int RunRender(const CommandLineOptions& o) {
    render::BounceRequest r;
    r.pathFile = o.render.toStdString();
    r.output = o.output.toStdString();
    // Without --headphones or --speakers, the window menu's Output choice applies.
    const std::optional<sound::OutputMode> ear = OutputChoiceNamed(o.ear);
    r.settings.output = ear ? *ear : LoadOutputChoice();
    // Without --hrtf, the data set the window menu remembers.
    if (r.settings.output != sound::OutputMode::Speakers)
        r.settings.hrtf = (o.hrtf.isEmpty() ? LoadHeadDataChoice() : o.hrtf).toStdString();
    r.settings.maxDistance = float(o.distance);
    r.settings.rate = o.rate;
    r.settings.step = o.step;
    r.floatSamples = o.floatSamples;
    r.settings.layout = render::LayoutNamed(o.layout.toStdString()).value_or(render::Layout::Stereo);
    r.speed = o.speed;
    int shown = -1;
    const render::BounceResult result = render::Bounce(r, [&](int64_t done, int64_t total) {
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (!o.quiet && percent != shown) {
            shown = percent;
            std::fprintf(stderr, "\r%3d%%", percent);
            std::fflush(stderr);
        }
        return true;
    });
    if (!o.quiet && shown >= 0)
        std::fputs("\n", stderr);
    if (!result.ok) {
        std::fprintf(stderr, "quorvel: %s\n", result.error.c_str());
        return 1;
    }
    return 0;
}
