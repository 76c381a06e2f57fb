// Lifecycle walk of the engine, in one place:
//  show  (parent first): for each component in order, awake once, then on_enable when enabled;
//        then the children in order. A component enabled and shown waits for start before its first update.
//  hide  (children first, in reverse): children, then this object's components: on_disable, and all their
//        sequences stop.
//  destroy: hide as above, then on_destroy children first; memory is freed by the owner afterwards.
// Hooks may show, hide or spawn objects while the walk is in progress; each step re-reads the current state
// so that a nested change wins over the outer walk.
#include "platform/core/lifecycle.h"

#include <vector>

#include "platform/core/bindable_event.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace skyramp {

namespace {

bool should_be_shown(const GameObject& g) {
    if (!g.active_self() || g.destroy_pending() || !g.scene() || !g.scene()->loaded()) return false;
    return g.parent() ? g.parent()->shown() : true;
}

std::vector<Ref<GameObject>> snapshot_children(const GameObject& g) {
    std::vector<Ref<GameObject>> out;
    out.reserve(g.children().size());
    for (auto& c : g.children()) out.emplace_back(c.get());
    return out;
}

std::vector<Ref<Component>> snapshot_components(const GameObject& g) {
    std::vector<Ref<Component>> out;
    out.reserve(g.components().size());
    for (auto& c : g.components()) out.emplace_back(c.get());
    return out;
}

}  // namespace

void Lifecycle::refresh(Component& c) {
    GameObject& g = *c.object_;
    const bool live = g.shown_ && c.enabled_ && !c.destroyed_;
    if (g.shown_ && !c.awoken_ && !c.destroyed_) {
        c.awoken_ = true;
        c.awake();
        // awake may have hidden the object or disabled the component
        if (!(g.shown_ && c.enabled_)) return;
    }
    if (live == c.live_) return;
    c.live_ = live;
    Engine& engine = g.engine();
    if (live) {
        engine.on_component_live(c);
        c.on_enable();
    } else {
        engine.on_component_dead(c);
        c.on_disable();
    }
}

void Lifecycle::refresh(GameObject& g) {
    const bool shown = should_be_shown(g);
    if (shown == g.shown_) return;
    g.shown_ = shown;
    if (trace_hook) trace_hook->shown_changed(g, shown);
    if (shown) {
        for (auto& c : snapshot_components(g)) {
            if (!g.shown_) return;
            if (c && &c->game_object() == &g) refresh(*c);
        }
        for (auto& child : snapshot_children(g)) {
            if (!g.shown_) return;
            if (child && child->parent() == &g) refresh(*child);
        }
    } else {
        auto children = snapshot_children(g);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it && (*it)->parent() == &g) refresh(**it);
        for (auto& c : snapshot_components(g)) {
            if (!c || &c->game_object() != &g) continue;
            g.engine().sequences().stop_all(*c);
            refresh(*c);
        }
    }
}

void Lifecycle::tear_down(Component& c) {
    if (c.destroyed_) return;
    c.object_->engine().sequences().stop_all(c);
    c.object_->engine().sequences().cancel_invokes(c);
    c.destroyed_ = true;
    refresh(c);
    // Only components that woke get on_destroy, as they are the ones that set anything up.
    if (c.awoken_) c.on_destroy();
}

void Lifecycle::tear_down(GameObject& g) {
    g.destroy_pending_ = true;
    refresh(g);
    for (auto& child : snapshot_children(g))
        if (child) tear_down(*child);
    for (auto& c : snapshot_components(g))
        if (c) tear_down(*c);
}

}  // namespace skyramp
