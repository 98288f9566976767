/*
 * Turns the course's placed waypoint objects into plain data for a bot, and hands a character over
 * to that bot. Positions and glass sides are read once, so a pattern chosen after driveWithBot
 * does not reach the bot.
 */
#include "course/CourseRoute.h"

#include "course/desactive_enterTrigger.h"
#include "platform/engine/GameObject.h"
#include "platform/kit/CharacterBrain.h"

namespace tarrow {

namespace {
/// The panel of a glass pair that is not fake (nullptr while both hold: no pattern yet).
GameObject* holdingPanel(GameObject* pair) {
  GameObject* holding = nullptr;
  int fakes = 0;
  for (size_t i = 0; pair && i < pair->transform().childCount(); ++i) {
    GameObject* panel = pair->transform().child(i);
    auto* glass = panel->getComponent<desactive_enterTrigger>();
    if (glass && glass->desactive) ++fakes;
    else if (glass) holding = panel;
  }
  // With one fake panel the other is returned; with no fakes, or nothing but fakes, the result is
  // null and the waypoint keeps its own x.
  return fakes ? holding : nullptr;
}
}  // namespace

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
      if (GameObject* panel = holdingPanel(mark->glassPair.get())) w.position.x = panel->transform().position().x;
    }
    out.push_back(w);
  }
  return out;
}

BotInput* CourseRoute::driveWithBot(GameObject& brainObject) const {
  // Disabled before the bot is added, so the loop silences the existing sources and leaves the new
  // one enabled.
  for (auto* source : brainObject.getComponents<CharacterInputSource>()) source->setEnabled(false);
  auto* bot = brainObject.addComponent<BotInput>();
  bot->waypoints = botWaypoints();
  bot->goal = finish;
  if (auto* brain = brainObject.getComponent<CharacterBrain>()) brain->input = bot;
  return bot;
}

}  // namespace tarrow
