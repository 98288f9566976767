#pragma once
// The on-screen touch controls of a match (the movement joystick and the jump, dash, punch and
// emote buttons) and their design places, shared by the layout editor and every course: the
// editor makes them, a course file lists them under its controls holder and they are laid out
// here. Each control has an opacity group and a DragTransform, so the layout saved in the
// editor (keyed by the control's object name) is the one every match shows.
#include <string>
#include <vector>

namespace tarrow {

class App;
class DragTransform;
class GameObject;

/// Makes the controls under `holder` (the editor's canvas) and returns their DragTransforms in
/// layout order.
std::vector<DragTransform*> addTouchControls(App& app, GameObject* holder);

/// Gives the controls a course file lists under `holder` (its "Mobile_controller") their design
/// rectangles and pictures; returns the names of controls that are missing or lack their touch
/// handler, opacity group or DragTransform.
std::vector<std::string> layOutTouchControls(GameObject* holder);

}  // namespace tarrow
