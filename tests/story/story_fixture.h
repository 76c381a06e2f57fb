#pragma once
// Story components on the headless harness.

#include "story/story_components.h"
#include "tests/support/engine_fixture.h"

namespace skyramp::testing {

class StoryTest : public EngineTest {
protected:
    StoryTest() { register_story_components(ComponentRegistry::global()); }
    GameObject& at(std::string_view path) { return *h.find(path); }
    template <class T>
    T& component(std::string_view path) {
        return *at(path).get_component<T>();
    }
};

}  // namespace skyramp::testing
