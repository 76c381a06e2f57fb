#pragma once
// The one place that walks show, hide, awake, start and destroy over the object tree (lifecycle.cpp).

namespace skyramp {

class GameObject;
class Component;

class Lifecycle {
public:
    /// Recomputes whether `object` is shown and runs the hooks of everything whose state changed.
    static void refresh(GameObject& object);
    /// Brings one component in line with its object's shown state and its enabled flag.
    static void refresh(Component& component);
    /// Hides a tree for good and runs on_destroy, children first; the caller frees it afterwards.
    static void tear_down(GameObject& object);
    static void tear_down(Component& component);
};

}  // namespace skyramp
