#pragma once
// How much picture a device can afford: the quality setting (low, medium, high) and, when none is set, a
// short measurement of the first frames that picks the highest quality keeping 60 frames per second. A
// weak device gives up soft shadows, then render scale and shadows, before it gives up frames; a scene
// heavier than the first (a level after the menu) steps it down again.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/render/render_frame.h"

namespace skyramp::render {

enum class Quality { low, medium, high };

/// "low", "medium" or "high"; none for anything else.
[[nodiscard]] std::optional<Quality> parse_quality(std::string_view name);
[[nodiscard]] const char* quality_name(Quality quality);

struct QualitySettings {
    float render_scale;     ///< of the game's render resolution (high keeps all of it)
    bool shadows;           ///< off: no shadow map at all
    bool soft_shadows;      ///< off: one filtered tap per pixel instead of four
    int shadow_resolution;  ///< at most this many shadow-map pixels along a side
    bool highlights;        ///< off: no glint of the sun, a cheaper pixel
};
[[nodiscard]] QualitySettings quality_settings(Quality quality);

/// Lowers what `frame` asks for to what `quality` allows; never raises it (a level without shadows keeps
/// none). A frame without a render size is taken at the window's size `window`. The minimap's picture
/// is scaled with the main one.
void apply_quality(Quality quality, glm::ivec2 window, RenderFrame& frame);

/// Measures frames drawn at a quality and steps down while they take longer than the budget. Once settled
/// it goes on watching, and steps down when frames run clearly over the budget; it never steps up.
class QualityProbe {
public:
    static constexpr int settle_frames = 8;     ///< not counted after a change: targets and shaders are made
    static constexpr int measured_frames = 24;  ///< whose median decides
    /// A 60 Hz frame, with a tenth to spare for a swap that waits on the display.
    static constexpr double budget_seconds = 1.1 / 60;
    /// After settling, frames this much over the budget step down again.
    static constexpr double overrun = 1.25;

    explicit QualityProbe(Quality start = Quality::high) : quality_(start) {}
    /// A probe that measures nothing and keeps `quality`.
    [[nodiscard]] static QualityProbe fixed(Quality quality);

    /// The quality the next frame is drawn at.
    [[nodiscard]] Quality quality() const { return quality_; }
    /// The first measurement is over; quality() stays unless frames run over the budget later.
    [[nodiscard]] bool settled() const { return settled_; }
    /// Counts a frame drawn at quality() that took `seconds`; true when quality() has just changed.
    bool add(double seconds);

private:
    Quality quality_;
    bool fixed_ = false;
    bool settled_ = false;
    int skipped_ = 0;
    std::vector<double> seconds_;
};

}  // namespace skyramp::render
