// Scene files name component types by their class names, read from the compiler; the few whose scene name
// differs declare it beside the class. A slip here makes every scene that names the type fail to load.
#include <gtest/gtest.h>

#include <string_view>
#include <typeinfo>

#include "app/game_components.h"
#include "level/count_down_timer.h"
#include "level/game_manager.h"
#include "level/three_two_one.h"
#include "menu/exit_panel.h"
#include "platform/physics/rigidbody.h"
#include "platform/core/reflection.h"
#include "tests/support/engine_fixture.h"
#include "world/shoot.h"

namespace skyramp::testing {
namespace {

namespace deeper::still {
struct Nested : Component {
    static void describe(Describer<Nested>&) {}
};
}  // namespace deeper::still

struct NameCase {
    std::string_view derived;
    std::string_view expected;
};

TEST(ComponentNameTest, ClassNamesLoseEveryEnclosingScope) {
    const NameCase cases[] = {
        {class_name<GameManager>(), "GameManager"},
        {class_name<_321>(), "_321"},
        {class_name<Shoot_>(), "Shoot_"},
        {class_name<countDownTimer>(), "countDownTimer"},
        {class_name<Rigidbody>(), "Rigidbody"},
        {class_name<Probe>(), "Probe"},
        {class_name<deeper::still::Nested>(), "Nested"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.derived, c.expected);
}

TEST(ComponentNameTest, ADeclaredSceneNameWinsOverTheClassName) {
    EXPECT_EQ(class_name<ExitPanel>(), "ExitPanel");
    EXPECT_EQ(scene_name_of<ExitPanel>(), "exit");
    EXPECT_EQ(scene_name_of<GameManager>(), "GameManager");
}

struct Registered {
    const std::type_info& type;
    std::string_view scene_name;
};

TEST(ComponentNameTest, TheGameRegistersEachTypeUnderItsSceneName) {
    auto& registry = ComponentRegistry::global();
    register_game_components(registry);
    registry.add<deeper::still::Nested>();
    const Registered cases[] = {
        {typeid(GameManager), "GameManager"},
        {typeid(_321), "_321"},
        {typeid(countDownTimer), "countDownTimer"},
        {typeid(Rigidbody), "Rigidbody"},
        {typeid(ExitPanel), "exit"},
        {typeid(deeper::still::Nested), "Nested"},
    };
    for (const auto& c : cases) {
        const TypeInfo* by_type = registry.find(c.type);
        ASSERT_NE(by_type, nullptr) << c.scene_name;
        EXPECT_EQ(by_type->name, c.scene_name);
        EXPECT_EQ(registry.find(c.scene_name), by_type);
    }
    EXPECT_EQ(registry.find("ExitPanel"), nullptr);
}

}  // namespace
}  // namespace skyramp::testing
