#include "course/CourseRoute.h"

#include "platform/engine/GameObject.h"
#include "platform/kit/CharacterBrain.h"

namespace tarrow {

std::vector<BotWaypoint> CourseRoute::botWaypoints() const {
  std::vector<BotWaypoint> out;
  for (const auto& ref : points) {
    GameObject* o = ref.get();
    if (!o) continue;
    BotWaypoint w;
    w.position = o->transform().position();
    if (auto* mark = o->getComponent<BotMark>()) {
      w.jump = mark->jump;
      w.dash = mark->dash;
    }
    out.push_back(w);
  }
  return out;
}

BotInput* CourseRoute::driveWithBot(GameObject& brainObject) const {
  for (auto* source : brainObject.getComponents<CharacterInputSource>()) source->setEnabled(false);
  auto* bot = brainObject.addComponent<BotInput>();
  bot->waypoints = botWaypoints();
  bot->goal = finish;
  if (auto* brain = brainObject.getComponent<CharacterBrain>()) brain->input = bot;
  return bot;
}

}  // namespace tarrow
