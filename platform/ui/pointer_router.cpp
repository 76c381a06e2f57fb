/*
 * Hit-tests a pointer when it is pressed, remembers the element found under the pointer's id, and
 * sends that pointer's later drags and release there wherever it moves.
 */
#include "platform/ui/pointer_router.h"

#include "platform/ui/ui_elements.h"
#include "platform/ui/ui_tree.h"

namespace skyramp {

void PointerRouter::frame_start(Engine& engine) {
    for (const PointerEvent& e : engine.input().pointer_events()) {
        switch (e.phase) {
            case PointerPhase::press: {
                Component* target = hit_test(engine, e.position);
                // A press that hits nothing is stored too, replacing whatever this id had captured
                // before.
                captured_[e.id] = target;
                if (target) dynamic_cast<PointerTarget*>(target)->on_pointer_down(e);
                break;
            }
            case PointerPhase::drag:
                if (Component* target = captured_[e.id].get())
                    dynamic_cast<PointerTarget*>(target)->on_pointer_drag(e);
                break;
            case PointerPhase::release: {
                Component* target = captured_[e.id].get();
                captured_.erase(e.id);
                // A fresh hit test tells the element whether the pointer was still over it when it
                // lifted.
                if (target)
                    dynamic_cast<PointerTarget*>(target)->on_pointer_up(
                        e, hit_test(engine, e.position) == target);
                break;
            }
        }
    }
}

}  // namespace skyramp
