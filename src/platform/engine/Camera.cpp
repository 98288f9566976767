#include "platform/engine/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/App.h"

namespace tarrow {

Camera* Camera::current(const App& app) {
  Camera* best = nullptr;
  for (Camera* c : app.findObjectsOfType<Camera>())
    if (!best || c->depth >= best->depth) best = c;
  return best;
}

glm::mat4 Camera::view() const {
  const Transform& t = transform();
  Vec3 eye = t.position();
  return glm::lookAt(eye, eye + t.forward(), t.up());
}

glm::mat4 Camera::projection(float aspect) const {
  return glm::perspective(fieldOfView * maths::kDegToRad, aspect, nearClip, farClip);
}

}  // namespace tarrow
