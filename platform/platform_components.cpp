/*
 * Registers the platform's component types, and builds an engine around its save store, tween and
 * audio systems, giving the log a clock that lasts until the engine is destroyed.
 */
#include "platform/platform_components.h"

#include "platform/anim/animator.h"
#include "platform/anim/tween.h"
#include "platform/anim/ui_open_close.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"
#include "platform/store/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/touch_button.h"
#include "platform/ui/ui_elements.h"

namespace skyramp {

void register_platform_components(ComponentRegistry& registry) {
    // Canvas stands for the whole set, so a second call on the same registry adds nothing.
    if (registry.has<Canvas>()) return;
    registry.add<Canvas>();
    registry.add<RectTransform>();
    registry.add<Image>();
    registry.add<Text>();
    registry.add<Button>();
    registry.add<Slider>();
    registry.add<UiOpenClose>();
    registry.add<Animator>();
    registry.add<AudioSource>();
    registry.add<EngineSound>();
    registry.add<TouchButton>();
}

Engine::Engine(std::unique_ptr<SaveStore> store)
    : store_(store ? std::move(store) : std::make_unique<MemorySaveStore>()),
      tweens_(std::make_unique<TweenSystem>(time_)),
      audio_(std::make_unique<AudioSystem>()),
      scenes_(std::make_unique<SceneManager>(*this)) {
    add_system(*tweens_);
    add_system(*audio_);
    log::set_clock([this] { return std::pair{time_.game_time(), time_.real_time()}; });
}

Engine::~Engine() {
    // Scenes go first, while the tween and audio systems still exist; the clock captures this
    // engine, so it must not outlive it.
    scenes_.reset();
    log::set_clock(nullptr);
}

}  // namespace skyramp
