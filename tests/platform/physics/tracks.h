#pragma once
// Straight test roads along +Z built as triangle meshes, the way level geometry reaches the physics layer.

#include <cmath>
#include <glm/vec2.hpp>
#include <numbers>
#include <vector>

#include "platform/physics/physics_world.h"

namespace skyramp::physics::testing {

/// Height profile of a road: points (z, y) in metres, z increasing.
using Profile = std::vector<glm::vec2>;

inline float degrees(float d) {
    return d * std::numbers::pi_v<float> / 180.0f;
}

/// A road `width` wide that follows `profile`, its surface facing up.
inline Shape road(const Profile& profile, float width) {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;
    for (const glm::vec2& p : profile) {
        vertices.push_back({-width * 0.5f, p.y, p.x});
        vertices.push_back({width * 0.5f, p.y, p.x});
    }
    for (std::uint32_t i = 0; i + 1 < profile.size(); ++i) {
        const std::uint32_t left = 2 * i, right = 2 * i + 1, next_left = 2 * i + 2, next_right = 2 * i + 3;
        indices.insert(indices.end(), {left, next_left, right, right, next_left, next_right});
    }
    return Shape::mesh(std::move(vertices), std::move(indices));
}

/// Adds a static road body and returns it.
inline BodyId add_road(PhysicsWorld& world, const Profile& profile, float width = 12.0f) {
    BodyDesc desc;
    desc.shape = road(profile, width);
    desc.friction = 0.9f;
    return world.create_body(desc);
}

/// Flat from `start` to `ramp_at`, then up at `angle` radians for `length` metres, then flat for `top`.
inline Profile ramp_profile(float start, float ramp_at, float angle, float length, float top) {
    const glm::vec2 foot{ramp_at, 0.0f};
    const glm::vec2 crest = foot + glm::vec2(std::cos(angle), std::sin(angle)) * length;
    return {{start, 0.0f}, foot, crest, crest + glm::vec2(top, 0.0f)};
}

/// Flat with a rounded bump `height` high and `length` long every `spacing` metres from `first` on.
inline Profile bumpy_profile(float start, float end, float first, float spacing, float height, float length) {
    Profile profile{{start, 0.0f}};
    constexpr int samples = 8;
    for (float at = first; at + length < end; at += spacing) {
        for (int s = 0; s <= samples; ++s) {
            const float t = static_cast<float>(s) / samples;
            const float y = height * 0.5f * (1.0f - std::cos(2.0f * std::numbers::pi_v<float> * t));
            profile.push_back({at + t * length, y});
        }
    }
    profile.push_back({end, 0.0f});
    return profile;
}

}  // namespace skyramp::physics::testing
