/*
 * Scans the active cameras for the highest depth, a later one replacing an equal.
 */
#include "platform/engine/Camera.h"

#include "platform/engine/App.h"

namespace tarrow {

Camera* Camera::current(const App& app) {
  Camera* best = nullptr;
  for (Camera* c : app.findObjectsOfType<Camera>())
    if (!best || c->depth >= best->depth) best = c;
  return best;
}

}  // namespace tarrow
