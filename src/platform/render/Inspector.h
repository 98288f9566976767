#pragma once
// The developer's view behind F1: every widget tree on screen as a panel window titled with
// its path, each widget listed under its object's name with ImGui's own controls, so what the
// game set (texts, sprite names, values) can be read and operated directly. Drawn over the
// game's interface; operations are queued and run before the next frame, as the painter's are.
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/engine/Maths.h"
#include "platform/render/FieldTyping.h"

namespace tarrow {
class App;
class GameObject;
class Graphic;
class InputField;
class Selectable;
}  // namespace tarrow

namespace tarrow::render {

class Inspector {
 public:
  static constexpr float kPanelMaxWidth = 440.0f;  ///< pixels

  void paint(App& app, const Vec2& windowSize);
  void runQueued();

 private:
  void paintPanel(GameObject& panel, const std::string& title, const Vec2& windowSize);
  void paintNode(GameObject& o, float alpha, int depth);
  void paintComponents(GameObject& o, float alpha);
  void paintControl(Selectable* sel, GameObject& o);
  void nextColumn();
  void queue(std::function<void()> action) { queued_.push_back(std::move(action)); }

  std::vector<std::function<void()>> queued_;
  std::unordered_set<const Graphic*> labels_;  // texts shown as their control's label this frame
  FieldTyping typing_;
  Vec2 flowCursor_{0.0f};
  float columnWidth_ = 0.0f;
};

}  // namespace tarrow::render
