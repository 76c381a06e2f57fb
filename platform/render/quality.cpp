/*
 * Turns a quality level into limits on a frame and lowers the level when frames take too long. A
 * frame is filled first, then passed once through apply_quality, which scales sizes in place, so a
 * second pass would shrink it again. The time it took goes to QualityProbe::add, whose result
 * tells the caller that the next frame has a new level.
 */
#include "platform/render/quality.h"

#include <algorithm>
#include <cmath>

namespace skyramp::render {

namespace {
// Built from literals, so each text ends in a zero byte and quality_name can hand out data() as a
// C string.
constexpr std::pair<Quality, std::string_view> names[] = {
    {Quality::low, "low"}, {Quality::medium, "medium"}, {Quality::high, "high"}};
}  // namespace

std::optional<Quality> parse_quality(std::string_view name) {
    for (auto [quality, text] : names)
        if (text == name) return quality;
    return std::nullopt;
}

const char* quality_name(Quality quality) {
    for (auto [q, text] : names)
        if (q == quality) return text.data();
    return "high";
}

QualitySettings quality_settings(Quality quality) {
    switch (quality) {
        case Quality::low:
            return {.render_scale = 0.5f,
                    .shadows = false,
                    .soft_shadows = false,
                    .shadow_resolution = 512,
                    .highlights = false};
        case Quality::medium:
            return {.render_scale = 0.75f,
                    .shadows = true,
                    .soft_shadows = false,
                    .shadow_resolution = 1024,
                    .highlights = true};
        case Quality::high:
            break;
    }
    return {.render_scale = 1,
            .shadows = true,
            .soft_shadows = true,
            .shadow_resolution = 2048,
            .highlights = true};
}

void apply_quality(Quality quality, glm::ivec2 window, RenderFrame& frame) {
    const QualitySettings s = quality_settings(quality);
    DirectionalLight& light = frame.light;
    light.shadows = light.shadows && s.shadows;
    light.soft_shadows = light.soft_shadows && s.soft_shadows;
    light.shadow_resolution = std::min(light.shadow_resolution, s.shadow_resolution);
    light.highlights = light.highlights && s.highlights;
    // With no render size and a 1600x900 window, medium gives 1200x675. At high, a zero size stays
    // zero.
    const glm::ivec2 full = frame.render_size.x > 0 && frame.render_size.y > 0 ? frame.render_size : window;
    const auto scaled = [&](glm::ivec2 size) {
        return glm::max(glm::ivec2(glm::round(glm::vec2(size) * s.render_scale)), glm::ivec2(1));
    };
    if (s.render_scale < 1) {
        frame.render_size = scaled(full);
        frame.minimap.resolution = scaled(frame.minimap.resolution);
    }
}

QualityProbe QualityProbe::fixed(Quality quality) {
    QualityProbe probe(quality);
    probe.settled_ = true;
    probe.fixed_ = true;
    return probe;
}

bool QualityProbe::add(double seconds) {
    if (fixed_ || quality_ == Quality::low) {
        settled_ = true;
        return false;
    }
    if (skipped_ < settle_frames) {
        ++skipped_;
        return false;
    }
    seconds_.push_back(seconds);
    if (seconds_.size() < measured_frames) return false;
    // The median shrugs off stray hitches: at least 12 of the 24 times must be over the limit to
    // cause a step.
    std::nth_element(seconds_.begin(), seconds_.begin() + measured_frames / 2, seconds_.end());
    const double median = seconds_[measured_frames / 2];
    seconds_.clear();
    // The limit is about 18.3 ms before settling and 22.9 ms after, so small swings do not lower a
    // settled quality.
    if (median <= budget_seconds * (settled_ ? overrun : 1)) {
        settled_ = true;
        return false;
    }
    skipped_ = 0;
    quality_ = quality_ == Quality::high ? Quality::medium : Quality::low;
    return true;
}

}  // namespace skyramp::render
