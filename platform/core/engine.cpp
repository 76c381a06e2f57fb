/*
 * Runs the main loop and decides when components start, update and die. A component that goes live
 * waits in pending_starts_ until run_starts has called its start, then joins a phase list for each
 * hook it takes part in, and walk goes through those lists. Destruction is queued and carried out
 * near the end of the frame, after rendering, so objects stay allocated while hooks run. Copies
 * and prefabs both pass through the scene reader and are attached by place.
 */
#include "platform/core/engine.h"

#include "platform/core/lifecycle.h"
#include "platform/core/scene_reader.h"
#include "platform/store/log.h"

namespace skyramp {

void Engine::frame(double real_seconds) {
    run_posted();
    const int fixed_steps = time_.begin_frame(real_seconds);
    store_->update(time_.game_time());
    for (auto* s : systems_) s->frame_start(*this);
    run_starts();
    for (int i = 0; i < fixed_steps; ++i) {
        time_.set_in_fixed_step(true);
        walk(Component::fixed_phase, [](Component& c) { c.fixed_update(); });
        for (auto* s : systems_) s->fixed_step(*this, Time::fixed_step);
        time_.set_in_fixed_step(false);
    }
    // Run a second time so that components made live by the fixed steps get their start before
    // their first update.
    run_starts();
    walk(Component::update_phase, [](Component& c) { c.update(); });
    sequences_.resume_due();
    walk(Component::late_phase, [](Component& c) { c.late_update(); });
    for (auto* s : systems_) s->late_frame(*this);
    for (auto* s : systems_) s->render(*this);
    sequences_.resume_end_of_frame();
    // Destroying comes before compacting, so the holes it leaves in the phase lists are closed in
    // the same frame.
    process_destroys();
    scenes_->process_pending();
    compact_updating();
    input_.end_frame();
}

void Engine::run_posted() {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(posted_mutex_);
        // Swapping the queue out lets the calls run without the lock. A call may therefore post
        // again, and that new call waits for the next frame.
        calls.swap(posted_);
    }
    for (auto& call : calls) call();
}

void Engine::post(std::function<void()> call) {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(call));
}

void Engine::run_starts() {
    // start may make more components live; they join this same pass.
    for (size_t i = 0; i < pending_starts_.size(); ++i) {
        Component* c = pending_starts_[i].get();
        // A component hidden and shown again before its start is queued twice; started_ makes the
        // second entry do nothing.
        if (!c || c->started_ || !c->live_) continue;
        // Set before the call, so a component that hides and shows itself inside start goes
        // straight to the phase lists and is not queued again.
        c->started_ = true;
        c->start();
        // start may have hidden it; it joins the per-frame walks only while live
        if (c->live_) join_phase_lists(*c);
    }
    pending_starts_.clear();
}

template <class Hook>
void Engine::walk(Component::Phase phase, Hook hook) {
    // Only started components are in the lists; those removed during the walk leave a null slot, and those
    // started during it (by a start run from a hook) wait for the next walk.
    auto& list = phase_lists_[phase];
    // The loop goes by index up to the old size because a hook may append to the list and move its
    // storage.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = list[i]) hook(*c);
}

void Engine::on_component_live(Component& c) {
    if (!c.started_) {
        pending_starts_.emplace_back(&c);
        return;
    }
    join_phase_lists(c);
}

void Engine::join_phase_lists(Component& c) {
    for (int p = 0; p < Component::phase_count; ++p) {
        // A slot of 0 or more means the component is already in that list, and adding it twice
        // would run its hook twice per frame.
        if (!c.takes_part_in(static_cast<Component::Phase>(p)) || c.slots_[p] >= 0) continue;
        c.slots_[p] = static_cast<int>(phase_lists_[p].size());
        phase_lists_[p].push_back(&c);
    }
}

// Leaves a null instead of erasing, because erasing would shift the entries under a running walk
// and make the slots of later components wrong.
void Engine::on_component_dead(Component& c) {
    for (int p = 0; p < Component::phase_count; ++p) {
        if (c.slots_[p] < 0) continue;
        phase_lists_[p][c.slots_[p]] = nullptr;
        c.slots_[p] = -1;
        phase_list_has_holes_[p] = true;
    }
}

void Engine::compact_updating() {
    for (int p = 0; p < Component::phase_count; ++p) {
        // Reads and clears the flag in one step; lists without holes are left alone.
        if (!std::exchange(phase_list_has_holes_[p], false)) continue;
        auto& list = phase_lists_[p];
        size_t out = 0;
        for (Component* c : list) {
            if (!c) continue;
            // Each survivor moves down and learns its new index: a list of A, null, B becomes A,
            // B, and the slot of B goes from 2 to 1. This must not run during a walk.
            c->slots_[p] = static_cast<int>(out);
            list[out++] = c;
        }
        list.resize(out);
    }
}

size_t Engine::updating_count() const {
    size_t n = 0;
    for (auto* c : phase_lists_[Component::update_phase]) n += c != nullptr;
    return n;
}

// The refresh happens at once, but the object is freed only in process_destroys. The flag makes a
// second call do nothing.
void Engine::destroy(GameObject& object) {
    if (object.destroy_pending_) return;
    object.destroy_pending_ = true;
    Lifecycle::refresh(object);
    pending_object_destroys_.emplace_back(&object);
}

void Engine::destroy(Component& component) {
    pending_component_destroys_.emplace_back(&component);
}

void Engine::process_destroys() {
    // on_destroy may destroy more; keep going until the queues are empty.
    while (!pending_object_destroys_.empty() || !pending_component_destroys_.empty()) {
        // The queue is moved out first, so an on_destroy that destroys more fills a fresh queue
        // for the next round and does not disturb this loop.
        auto components = std::move(pending_component_destroys_);
        pending_component_destroys_.clear();
        for (auto& ref : components) {
            Component* c = ref.get();
            if (!c) continue;
            // Tear down first, as the erase below frees the component.
            Lifecycle::tear_down(*c);
            auto& list = c->object_->components_;
            std::erase_if(list, [c](const auto& owned) { return owned.get() == c; });
        }
        auto objects = std::move(pending_object_destroys_);
        pending_object_destroys_.clear();
        for (auto& ref : objects) {
            GameObject* g = ref.get();
            if (!g) continue;
            Lifecycle::tear_down(*g);
            // Detaching hands over ownership, and the reset then deletes the object here.
            auto owned = g->parent() ? g->parent()->detach_child(*g) : g->scene()->detach_root(*g);
            owned.reset();
        }
    }
}

// Copies by writing the tree to a document and reading it back. The map filled by write_tree goes
// to read_scene, so references that leave the tree can find their objects again.
GameObject* Engine::instantiate(const GameObject& original, GameObject* parent) {
    std::map<int, GameObject*> outside;
    const auto doc = write_tree(original, outside);
    return place(read_scene(doc, "copy of " + original.path(), nullptr, outside), parent);
}

GameObject* Engine::instantiate_prefab(const std::string& name, GameObject* parent) {
    SceneReadResult result = scenes_->read_objects("prefabs/" + name);
    // Counts the roots only if reading succeeded, so the reader's own error is not replaced. place
    // logs either one and returns null.
    if (result.error.empty() && result.roots.size() != 1)
        result.error = "prefab \"" + name + "\" must have one root";
    return place(std::move(result), parent);
}

GameObject* Engine::place(SceneReadResult result, GameObject* parent) {
    if (!result.error.empty()) {
        log::error(result.error);
        return nullptr;
    }
    auto root = std::move(result.roots.front());
    if (parent) return &parent->add_child(std::move(root));
    return &scenes_->active().adopt_root(std::move(root));
}

void Engine::visit_shown(const std::function<bool(GameObject&)>& visit) {
    std::function<bool(GameObject&)> walk = [&](GameObject& g) {
        // A hidden object cuts off its whole subtree but returns true, so its siblings are still
        // visited. False comes only from the visitor and ends the entire walk.
        if (!g.shown()) return true;
        if (!visit(g)) return false;
        for (auto& c : g.children())
            if (!walk(*c)) return false;
        return true;
    };
    for (Scene* scene : {&scenes_->persistent(), &scenes_->active()})
        for (auto& root : scene->roots())
            if (!walk(*root)) return;
}

GameObject* Engine::find_with_tag(std::string_view tag) {
    GameObject* found = nullptr;
    visit_shown([&](GameObject& g) {
        // Returning false at the first match stops the search, with the persistent scene searched
        // before the active one and parents before children.
        if (g.tag == tag) found = &g;
        return found == nullptr;
    });
    return found;
}

}  // namespace skyramp
