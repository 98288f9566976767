#pragma once
// The way through a course for players without a person: the waypoints in running order
// (each marked where to jump or dash) and the finish volume at the end. A bot started on any
// spawn point runs this route.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/kit/BotInput.h"

namespace tarrow {

/// A waypoint's marks: jump on reaching it (the edge before a gap or a step), dash on reaching it.
/// A waypoint over a pair of glass panels takes the side of the panel that holds.
class BotMark : public Component {
 public:
  bool jump = false;
  bool dash = false;
  Ref<GameObject> glassPair;  ///< a pair of the glass bridge (children 0 and 1 are its panels)
};

class CourseRoute : public Component {
 public:
  std::vector<Ref<GameObject>> points;  ///< waypoint objects in running order
  Ref<GameObject> finish;               ///< the finish volume

  /// The waypoints as a bot reads them (positions taken now).
  std::vector<BotWaypoint> botWaypoints() const;
  /// Puts a bot on the brain's object, fed with this route, and makes it the brain's input.
  BotInput* driveWithBot(GameObject& brainObject) const;
};

}  // namespace tarrow
