#pragma once
// Story components on the headless harness, with the level components they talk to.

#include <string>
#include <string_view>
#include <vector>

#include "level/level_components.h"
#include "story/story_components.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {

class StoryTest : public EngineTest {
protected:
    /// The frame step of the timing tests: it divides every delay (0.025, 0.05, 0.75, 1, 2, 7 s).
    static constexpr double step = 0.025;

    StoryTest() {
        register_story_components(ComponentRegistry::global());
        register_level_components(ComponentRegistry::global());
    }
    GameObject& at(std::string_view path) { return *h.find(path); }
    template <class T>
    T& component(std::string_view path) {
        return *at(path).get_component<T>();
    }
    [[nodiscard]] double now() { return h.engine().time().game_time(); }

    /// A text as it changed: game seconds since the watch began, and the text from then on.
    struct Change {
        double at;
        std::string text;
    };
    /// Runs frames for `seconds` of game time and notes every change of the text at `path`.
    std::vector<Change> watch(std::string_view path, double seconds) {
        const double begin = now();
        std::vector<Change> changes{{0, h.text(path)}};
        while (now() - begin < seconds - 1e-9) {
            h.frame();
            if (h.text(path) != changes.back().text) changes.push_back({now() - begin, h.text(path)});
        }
        return changes;
    }
    /// When the text first read `text`; -1 if it never did.
    static double when(const std::vector<Change>& changes, std::string_view text) {
        for (const Change& c : changes)
            if (c.text == text) return c.at;
        return -1;
    }
};

}  // namespace skyramp::testing
