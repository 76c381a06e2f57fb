#pragma once
// The screen elements of the loaded scenes in draw order: canvases by sort order, then each tree depth-first.
// The renderer draws in this order; pointers hit-test it back to front.

#include <vector>

#include "platform/core/math.h"

namespace skyramp {

class Engine;
class GameObject;
class Canvas;
class RectTransform;
class Component;

struct ScreenElement {
    GameObject* object;
    RectTransform* rect;
    const Canvas* canvas;
};

/// Shown elements with a RectTransform under a shown Canvas, in draw order.
[[nodiscard]] std::vector<ScreenElement> screen_elements(Engine& engine);

/// The pointer target (a component that is a PointerTarget) that a press at `screen` reaches: the topmost
/// element that catches pointers, then its nearest target up the tree. Null when nothing takes it.
[[nodiscard]] Component* hit_test(Engine& engine, Vec2 screen);

}  // namespace skyramp
