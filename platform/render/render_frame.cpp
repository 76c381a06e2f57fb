#include "platform/render/render_frame.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace skyramp::render {

Camera Camera::look_at(glm::vec3 eye, glm::vec3 target, glm::vec3 up) {
    Camera camera;
    camera.position = eye;
    const glm::vec3 forward = glm::normalize(target - eye);
    glm::vec3 right = glm::cross(up, forward);
    // Looking straight along `up` leaves no side to measure from; any right angle to it will do.
    if (glm::dot(right, right) < 1e-8f) right = glm::cross(glm::vec3(0, 0, 1), forward);
    if (glm::dot(right, right) < 1e-8f) right = glm::cross(glm::vec3(1, 0, 0), forward);
    right = glm::normalize(right);
    camera.rotation = glm::quat_cast(glm::mat3(right, glm::cross(forward, right), forward));
    return camera;
}

glm::mat4 view_matrix(const Camera& camera) {
    // The scene's frame (+X right, +Z ahead) is left-handed on screen; flipping Z maps it to
    // OpenGL's right-handed view space without mirroring the picture.
    const glm::mat4 world = glm::translate(glm::mat4(1), camera.position) * glm::mat4_cast(camera.rotation);
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 projection_matrix(const Camera& camera, float aspect) {
    if (camera.orthographic) {
        const float h = camera.ortho_height / 2, w = h * aspect;
        return glm::ortho(-w, w, -h, h, camera.near_plane, camera.far_plane);
    }
    return glm::perspective(glm::radians(camera.fov), aspect, camera.near_plane, camera.far_plane);
}

}  // namespace skyramp::render
