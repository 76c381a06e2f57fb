/*
 * Keeps ground marks in the order they were laid, oldest at the front, so both expiry and the
 * maxMarks limit drop from that end. Ages in draw are measured against the time stored by the last
 * update.
 */
#include "platform/view/ground_marks.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace skyramp {

void GroundMarks::describe(Describer<GroundMarks>& d) {
    d.field("maxMarks", &GroundMarks::maxMarks).field("fadeTime", &GroundMarks::fadeTime);
}

void GroundMarks::lay(const render::Decal& mark) {
    // A negative maxMarks counts as zero below; cast directly to size_t it would become a huge
    // limit.
    marks_.push_back({mark, engine().time().game_time()});
    while (marks_.size() > static_cast<size_t>(std::max(maxMarks, 0))) marks_.pop_front();
}

void GroundMarks::Clear() {
    marks_.clear();
    shadow_.reset();
}

void GroundMarks::update() {
    now_ = engine().time().game_time();
    while (!marks_.empty() && now_ - marks_.front().laid >= fadeTime) marks_.pop_front();
}

void GroundMarks::draw(std::vector<render::Decal>& marks, std::vector<render::Decal>& shadows) const {
    for (const Mark& m : marks_) {
        render::Decal d = m.decal;
        // Full strength for the first half of its time, then gone by the end.
        const float age = fadeTime > 0 ? static_cast<float>((now_ - m.laid) / fadeTime) : 1.0f;
        // With fadeTime 10, a mark aged 5 s keeps factor 1 and one aged 7.5 s has 0.5.
        d.colour.a *= std::clamp(2 - 2 * age, 0.0f, 1.0f);
        if (d.colour.a > 0) marks.push_back(d);
    }
    if (shadow_) shadows.push_back(*shadow_);
}

}  // namespace skyramp
