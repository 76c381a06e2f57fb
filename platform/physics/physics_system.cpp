/*
 * Ties scene components to bodies in a PhysicsWorld through bindings, which hold an owner, its
 * object and a body id. Shape changes mark a binding due; build() makes the body before the next
 * step, or earlier when body_of() or teleport() needs it. A fixed step then carries object poses
 * into the world, simulates, copies dynamic poses back and calls hooks. A binding's slot plus one
 * is the user value on its body, which is how contacts and particle hits find their object again.
 */
#include "platform/physics/physics_system.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/store/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/view/particle_system.h"

namespace skyramp {

/// One body and the components it stands for.
struct PhysicsSystem::Binding {
    Ref<Component> owner;  ///< a Rigidbody, or a lone Collider
    // Compared by address and never dereferenced, so a binding can be looked up without going
    // through the owner reference.
    const Component* owner_key;
    Ref<GameObject> object;
    Ref<Collider> collider;  ///< the collider reported as "the other" in contacts
    physics::BodyId body;
    bool external = false;  ///< made and destroyed by someone else (a vehicle)
    bool dynamic = false;   ///< the simulation moves it, and its pose is written back
    bool due = true;        ///< rebuild before the next step
    Vec3 offset{0, 0, 0};   ///< the shape's centre in the object's frame
    Mat4 pushed{0};         ///< the object's world matrix when last given to the body
};

PhysicsSystem::PhysicsSystem() : world_(std::make_unique<physics::PhysicsWorld>()) {
    // Hazards such as fires take water but never stop a car.
    const int hazard = Layers::global().index("Hazard");
    const int player = Layers::global().index("Player");
    if (hazard >= 0 && player >= 0)
        world_->set_layers_collide(static_cast<std::uint32_t>(hazard), static_cast<std::uint32_t>(player),
                                   false);
}

// Defined here because destroying bindings_ needs the full Binding type, which the header only
// declares.
PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem::Binding* PhysicsSystem::binding_for(const Component& owner) {
    for (auto& b : bindings_)
        if (b && b->owner_key == &owner) return b.get();
    return nullptr;
}

// Reuses the last freed slot before growing the list, so a user value may return for a new owner.
// The Binding has its own allocation, so the returned reference stays valid when bindings_ grows.
PhysicsSystem::Binding& PhysicsSystem::new_binding(Component& owner) {
    auto b = std::make_unique<Binding>();
    b->owner = &owner;
    b->owner_key = &owner;
    b->object = &owner.game_object();
    Binding& ref = *b;
    if (!free_slots_.empty()) {
        bindings_[free_slots_.back()] = std::move(b);
        free_slots_.pop_back();
    } else {
        bindings_.push_back(std::move(b));
    }
    return ref;
}

// User values count from 1, so 0 means no binding: user 3 reads slot 2. A freed slot gives null.
PhysicsSystem::Binding* PhysicsSystem::binding_of(std::uint64_t user) {
    if (user == 0 || user > bindings_.size()) return nullptr;
    return bindings_[user - 1].get();
}

GameObject* PhysicsSystem::object_of(std::uint64_t user) const {
    if (user == 0 || user > bindings_.size() || !bindings_[user - 1]) return nullptr;
    return bindings_[user - 1]->object.get();
}

namespace {

/// The collider that shapes a component's body: a lone collider itself, or a rigid body's first solid one.
std::vector<Collider*> shaping_colliders(const Component& owner) {
    if (auto* c = dynamic_cast<const Collider*>(&owner)) return {const_cast<Collider*>(c)};
    // Collects the enabled solid colliders in component order; build() takes friction and
    // bounciness from the first. Triggers are left out because they keep bodies of their own.
    std::vector<Collider*> out;
    for (auto& comp : owner.game_object().components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->active_and_enabled() && !c->isTrigger)
            out.push_back(c);
    return out;
}

// The body's origin is the shape's centre, not the object's origin. With offset (0, 1, 0), scale 2
// and no rotation the body sits 2 above the object; pull_simulated_poses() subtracts the same
// amount.
physics::Pose pose_with_offset(const Transform& t, Vec3 offset) {
    const Quat r = t.rotation();
    return {t.position() + r * (offset * t.lossy_scale()), r};
}

}  // namespace

namespace {
std::vector<Collider*> solid_colliders_on(GameObject& g) {
    std::vector<Collider*> out;
    for (auto& comp : g.components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && !c->isTrigger && c->active_and_enabled())
            out.push_back(c);
    return out;
}
}  // namespace

// Settles which component owns the body, then marks that binding due. Triggers skip the hand-over
// to the Rigidbody, so a trigger beside one still gets its own body.
void PhysicsSystem::changed(Component& owner) {
    // A rigid body takes over the solid colliders of its object: their own bodies go.
    if (dynamic_cast<Rigidbody*>(&owner))
        for (Collider* c : solid_colliders_on(owner.game_object())) drop(*c);
    // A collider on a rigid body's object reshapes that body instead of making one of its own.
    if (auto* c = dynamic_cast<Collider*>(&owner); c && !c->isTrigger) {
        if (auto* rb = owner.game_object().get_component<Rigidbody>(); rb && rb->active_and_enabled()) {
            if (Binding* b = binding_for(*rb)) b->due = true;
            return;
        }
    }
    Binding* b = binding_for(owner);
    if (!b) b = &new_binding(owner);
    b->due = true;
}

// A solid collider that leaves marks its Rigidbody due, so the body is reshaped. When a Rigidbody
// leaves, changed() gives the colliders their own bodies only if the Rigidbody no longer reports
// active_and_enabled() by then.
void PhysicsSystem::removed(Component& owner) {
    if (auto* c = dynamic_cast<Collider*>(&owner); c && !c->isTrigger)
        if (auto* rb = owner.game_object().get_component<Rigidbody>())
            if (Binding* b = binding_for(*rb)) b->due = true;
    drop(owner);
    // Without their rigid body, the object's solid colliders stand on their own again.
    if (dynamic_cast<Rigidbody*>(&owner))
        for (Collider* c : solid_colliders_on(owner.game_object())) changed(*c);
}

void PhysicsSystem::motion_changed(Rigidbody& rigidbody) {
    Binding* b = binding_for(rigidbody);
    // A due binding takes the new settings in build(), and an external body is run by whoever made
    // it.
    if (!b || b->due || b->external || !world_->exists(b->body)) return;
    // The mode already matches isKinematic, so only gravity can differ.
    if (rigidbody.isKinematic == !b->dynamic) {
        world_->set_gravity(b->body, rigidbody.useGravity);
        return;
    }
    // A kinematic body reaches its object's pose only at the next step; the simulation starts from the
    // object.
    if (!rigidbody.isKinematic) world_->set_pose(b->body, pose_with_offset(rigidbody.transform(), b->offset));
    world_->set_kinematic(b->body, rigidbody.isKinematic);
    world_->set_gravity(b->body, rigidbody.useGravity);
    b->dynamic = !rigidbody.isKinematic;
    b->pushed = rigidbody.transform().world_matrix();
}

void PhysicsSystem::drop(const Component& owner) {
    Binding* b = binding_for(owner);
    if (!b) return;
    release(*b);
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].get() == b) {
            bindings_[i].reset();
            free_slots_.push_back(static_cast<std::uint32_t>(i));
        }
}

void PhysicsSystem::release(Binding& b) {
    if (!b.external && world_->exists(b.body)) world_->destroy_body(b.body);
    b.body = {};
}

std::uint64_t PhysicsSystem::reserve_external(Rigidbody& rigidbody, Vec3 origin_offset) {
    Binding* b = binding_for(rigidbody);
    // Must come before external is set, since release() leaves external bodies in the world and
    // would strand the one made here earlier.
    if (b) release(*b);
    if (!b) b = &new_binding(rigidbody);
    b->external = true;
    b->dynamic = true;
    b->offset = origin_offset;
    build(*b);
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].get() == b) return i + 1;
    return 0;
}

void PhysicsSystem::set_external_body(std::uint64_t user, physics::BodyId body) {
    if (Binding* b = binding_of(user)) b->body = body;
}

void PhysicsSystem::teleport(Rigidbody& rigidbody, Vec3 position, Quat rotation) {
    Transform& t = rigidbody.transform();
    t.set_position(position);
    t.set_rotation(rotation);
    Binding* b = binding_for(rigidbody);
    if (!b) return;
    // A due body is built from the pose just set, and set_pose() below then acts on the new body.
    if (b->due) build(*b);
    world_->set_pose(b->body, pose_with_offset(t, b->offset));
    // Recorded so that push_moved_objects() does not take the teleport for ordinary motion and
    // move a kinematic body again.
    b->pushed = t.world_matrix();
}

void PhysicsSystem::build(Binding& b) {
    // Cleared up front, so a build that ends without a body is not tried again in each step, only
    // after the next changed().
    b.due = false;
    if (b.external) {
        // A body made elsewhere keeps its shape; the object's first collider stands for it in contacts.
        GameObject* object = b.object.get();
        b.collider = object ? object->get_component<Collider>() : nullptr;
        return;
    }
    // Done before the checks below, so a disabled owner ends up with no body.
    release(b);
    Component* owner = b.owner.get();
    GameObject* object = b.object.get();
    if (!owner || !object || !owner->active_and_enabled()) return;
    const auto colliders = shaping_colliders(*owner);
    auto* rigidbody = dynamic_cast<Rigidbody*>(owner);
    if (colliders.empty()) {
        if (rigidbody) log::error(object->path() + ": Rigidbody has no collider to give it a shape");
        return;
    }
    const Collider& first = *colliders.front();
    const Vec3 scale = object->transform().lossy_scale();
    physics::BodyDesc desc;
    if (colliders.size() == 1) {
        desc.shape = first.shape(scale);
        b.offset = first.center;
    } else {
        // Several solid colliders: their boxes, each at its centre, make one compound body.
        std::vector<physics::BoxPart> parts;
        for (Collider* c : colliders) {
            const auto s = c->shape(scale);
            if (s.kind != physics::ShapeKind::box) continue;
            // The body's frame has no scale, so the centre is scaled here: (0, 1, 0) at scale 2
            // puts the box 2 above the object's origin.
            parts.push_back({s.half_extents, {c->center * scale, Quat(1, 0, 0, 0)}});
        }
        desc.shape = physics::Shape::compound(std::move(parts));
        b.offset = {0, 0, 0};
    }
    desc.pose = pose_with_offset(object->transform(), b.offset);
    desc.trigger = first.isTrigger;
    desc.friction = first.friction;
    desc.restitution = first.bounciness;
    desc.layer = static_cast<std::uint32_t>(std::clamp(object->layer, 0, 31));
    if (rigidbody) {
        // The world treats mass 0 as static, so a Rigidbody gets at least 0.001.
        desc.mass = std::max(rigidbody->mass, 1e-3f);
        desc.kinematic = rigidbody->isKinematic;
        desc.gravity = rigidbody->useGravity;
        desc.linear_drag = rigidbody->drag;
        desc.angular_drag = rigidbody->angularDrag;
    }
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].get() == &b) desc.user = i + 1;
    b.collider = const_cast<Collider*>(&first);
    b.dynamic = rigidbody && !rigidbody->isKinematic;
    // A refused shape gives an empty id; pushing and pulling then skip this binding, because the
    // world has no such body.
    b.body = world_->create_body(desc);
    b.pushed = object->transform().world_matrix();
}

// Builds at once when due, so a caller between steps sees the latest colliders.
physics::BodyId PhysicsSystem::body_of(const Component& owner) {
    Binding* b = binding_for(owner);
    if (!b) return {};
    if (b->due) build(*b);
    return b->body;
}

void PhysicsSystem::rebuild_due() {
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i] && bindings_[i]->due) build(*bindings_[i]);
}

void PhysicsSystem::push_moved_objects() {
    for (auto& b : bindings_) {
        if (!b || b->dynamic || !world_->exists(b->body)) continue;
        GameObject* object = b->object.get();
        if (!object) continue;
        const Mat4 now = object->transform().world_matrix();
        if (now == b->pushed) continue;
        b->pushed = now;
        const physics::Pose pose = pose_with_offset(object->transform(), b->offset);
        auto* rigidbody = dynamic_cast<Rigidbody*>(b->owner.get());
        // A kinematic body travels to the pose over the coming step and pushes what it meets; a
        // lone collider's body jumps there.
        if (rigidbody && rigidbody->isKinematic)
            world_->move_kinematic(b->body, pose);
        else
            world_->set_pose(b->body, pose);
    }
}

// Inverts pose_with_offset() to get from the body's origin back to the object's. A body that has
// gone gives no pose and leaves the object where it was.
void PhysicsSystem::pull_simulated_poses() {
    for (auto& b : bindings_) {
        if (!b || !b->dynamic) continue;
        GameObject* object = b->object.get();
        auto pose = world_->pose(b->body);
        if (!object || !pose) continue;
        Transform& t = object->transform();
        t.set_rotation(pose->rotation);
        t.set_position(pose->position - pose->rotation * (b->offset * t.lossy_scale()));
        b->pushed = t.world_matrix();
    }
}

namespace {

void call_trigger(GameObject& self, Collider& other, bool enter) {
    // The list is copied as references because a hook may add, remove or destroy components; each
    // one is checked again just before its call.
    std::vector<Ref<Component>> receivers;
    for (auto& c : self.components()) receivers.emplace_back(c.get());
    for (auto& r : receivers) {
        if (!r || !r->active_and_enabled()) continue;
        if (enter)
            r->on_trigger_enter(other);
        else
            r->on_trigger_exit(other);
    }
}

void call_collision(GameObject& self, const Collision& collision, bool enter) {
    std::vector<Ref<Component>> receivers;
    for (auto& c : self.components()) receivers.emplace_back(c.get());
    for (auto& r : receivers) {
        if (!r || !r->active_and_enabled()) continue;
        if (enter)
            r->on_collision_enter(collision);
        else
            r->on_collision_exit(collision);
    }
}

}  // namespace

void PhysicsSystem::dispatch_contacts() {
    // Hooks may destroy bodies or objects; hold references, not bindings.
    struct Side {
        Ref<GameObject> object;
        Ref<Collider> collider;
        Vec3 velocity;
    };
    // Resolves a side when its event is reached, not before the loop. A freed slot gives empty
    // references, so that side gets no call.
    auto side = [&](std::uint64_t user, physics::BodyId body) -> Side {
        Binding* b = binding_of(user);
        if (!b) return {};
        return {b->object, b->collider, world_->linear_velocity(body).value_or(Vec3(0))};
    };
    const auto events = world_->contacts();
    for (const auto& e : events) {
        const Side a = side(e.user_a, e.a);
        const Side b = side(e.user_b, e.b);
        const bool enter = e.change == physics::ContactChange::enter;
        if (e.trigger) {
            if (a.object && b.collider) call_trigger(*a.object, *b.collider, enter);
            if (b.object && a.collider) call_trigger(*b.object, *a.collider, enter);
            continue;
        }
        if (a.object && b.object) {
            // Relative velocity is the receiver's own minus the other's: at 10 and 4 along one
            // axis, a is told 6 and b is told -6.
            call_collision(*a.object, {b.object.get(), b.collider.get(), e.points, a.velocity - b.velocity},
                           enter);
            if (a.object && b.object)
                call_collision(*b.object,
                               {a.object.get(), a.collider.get(), e.points, b.velocity - a.velocity}, enter);
        }
    }
}

void PhysicsSystem::report_particle_hits(Engine& engine) {
    // A copy: a hit hook may hide a system, which takes it off the live list.
    const std::vector<ParticleSystem*> systems = ParticleSystem::live();
    for (ParticleSystem* ps : systems) {
        if (!ps->collisions || &ps->engine() != &engine || !ps->active_and_enabled()) continue;
        ps->simulate(static_cast<float>(Time::fixed_step));
        std::vector<physics::ParticleSegment> segments;
        for (const auto& p : ps->particles()) segments.push_back({p.previous, p.position});
        if (segments.empty()) continue;
        // Held as a reference so that the remaining hits are skipped if a hook destroys the
        // system.
        Ref<ParticleSystem> source(ps);
        for (const auto& hit : world_->particle_hits(segments)) {
            // Looked up for each hit, as an earlier hook may have removed the target.
            // particle_hits() lists a body once, so a burst striking one body gives one call per
            // component.
            GameObject* target = object_of(hit.user);
            if (!target || !source) continue;
            std::vector<Ref<Component>> receivers;
            for (auto& c : source->game_object().components()) receivers.emplace_back(c.get());
            for (auto& r : receivers)
                if (r && r->active_and_enabled()) r->on_particle_collision(*target);
        }
    }
}

// The order matters: bodies must exist before moves are pushed, moves must be in before the step,
// and poses are written back before the hooks so that these see objects where the step left them.
void PhysicsSystem::fixed_step(Engine& engine, double seconds) {
    rebuild_due();
    push_moved_objects();
    world_->step(seconds);
    pull_simulated_poses();
    dispatch_contacts();
    report_particle_hits(engine);
}

}  // namespace skyramp
