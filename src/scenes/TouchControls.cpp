#include "scenes/TouchControls.h"

#include "platform/engine/App.h"
#include "platform/kit/TouchButton.h"
#include "platform/kit/TouchJoystick.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/DragTransform.h"

namespace tarrow {

namespace {

struct ControlDesign {
  const char* name;    // object name: the saved layout's key
  const char* button;  // the virtual button it presses (none: the joystick)
  const char* sprite;
  Vec2 anchor;         // corner of the canvas it keeps to
  Vec2 position;       // canvas units from that corner
  float size;          // canvas units across
};

// Laid out for a 1920×1080 canvas: the stick under the left thumb, the buttons fanned round
// the right thumb with the jump, the one pressed most, the biggest and nearest the corner.
constexpr ControlDesign kControls[] = {
    {"Joystick", nullptr, "joystick", {0.0f, 0.0f}, {300.0f, 280.0f}, 320.0f},
    {"btn_jump", "Jump", "btn_Jump", {1.0f, 0.0f}, {-220.0f, 200.0f}, 190.0f},
    {"btn_dash", "Dash", "btn_Dash", {1.0f, 0.0f}, {-440.0f, 150.0f}, 150.0f},
    {"btn_attack", "attack", "btn_attack", {1.0f, 0.0f}, {-200.0f, 420.0f}, 150.0f},
    {"btn_bandeirao", "bandeirao", "btn_bandeirao", {1.0f, 0.0f}, {-420.0f, 360.0f}, 120.0f},
};

void place(GameObject& o, const ControlDesign& c) {
  auto* rect = o.getComponent<RectTransform>();
  if (!rect) rect = o.addComponent<RectTransform>();
  rect->setAnchor(c.anchor);
  rect->setAnchoredPosition(c.position);
  rect->setSizeDelta({c.size, c.size});
  auto* image = o.getComponent<Image>();
  if (!image) image = o.addComponent<Image>();
  image->setSprite(c.sprite);
  if (auto* stick = o.getComponent<TouchJoystick>()) stick->range = c.size / 2.0f;
}

bool complete(const GameObject& o, const ControlDesign& c) {
  bool handler = c.button ? o.getComponent<TouchButton>() && o.getComponent<TouchButton>()->buttonName == c.button
                          : o.getComponent<TouchJoystick>() != nullptr;
  return handler && o.getComponent<CanvasGroup>() && o.getComponent<DragTransform>();
}

}  // namespace

std::vector<DragTransform*> addTouchControls(App& app, GameObject* holder) {
  std::vector<DragTransform*> controls;
  for (const ControlDesign& c : kControls) {
    GameObject* o = app.createObject(c.name, holder);
    o->addComponent<CanvasGroup>();
    if (c.button) o->addComponent<TouchButton>(c.button);
    else o->addComponent<TouchJoystick>();
    place(*o, c);
    controls.push_back(o->addComponent<DragTransform>());
  }
  return controls;
}

std::vector<std::string> layOutTouchControls(GameObject* holder) {
  std::vector<std::string> faults;
  for (const ControlDesign& c : kControls) {
    GameObject* o = holder ? holder->find(c.name) : nullptr;
    if (!o || !complete(*o, c)) {
      faults.push_back(c.name);
      continue;
    }
    place(*o, c);
  }
  return faults;
}

}  // namespace tarrow
