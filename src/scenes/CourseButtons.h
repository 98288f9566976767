#pragma once
// The course scenes' buttons: after a course file is built, each button the scene's
// controllers offer is found by its path and given what a press does, as the menu's
// builders wire theirs, and the on-screen touch controls get their design places. A course
// missing a button its controller needs, or a touch control, is reported.
#include <string>
#include <vector>

namespace tarrow {

class App;
class GameObject;

/// Wires the buttons of the course just built from `roots` (its top-level objects); returns
/// the paths of the buttons its controllers need (and of the touch controls) that the course
/// does not have.
std::vector<std::string> wireCourseButtons(App& app, const std::vector<GameObject*>& roots);

}  // namespace tarrow
