#pragma once
// The on-screen touch controls of a match (movement joystick and the "Jump", "Dash",
// "attack" and "bandeirao" buttons) at their design places on a canvas. Each control has an
// opacity group and a DragTransform, so it shows the layout saved in the editor; the editor
// scene uses the same controls.
#include <vector>

namespace tarrow {

class App;
class DragTransform;
class GameObject;

/// Adds the controls under the canvas object (which holds a Canvas) and returns their
/// DragTransforms in layout order.
std::vector<DragTransform*> addTouchControls(App& app, GameObject* canvas);

}  // namespace tarrow
