#include "scenes/TouchControls.h"

#include <string>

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
  const char* name;    // object name, also the virtual button it presses
  Vec2 anchor;         // corner of the canvas it keeps to
  Vec2 position;       // canvas units from that corner
  float size;          // canvas units across
  bool joystick;
};

// Laid out for a 1920×1080 canvas: the stick under the left thumb, the buttons under the right.
constexpr ControlDesign kControls[] = {
    {"Joystick", {0.0f, 0.0f}, {300.0f, 280.0f}, 320.0f, true},
    {"Jump", {1.0f, 0.0f}, {-220.0f, 200.0f}, 190.0f, false},
    {"Dash", {1.0f, 0.0f}, {-440.0f, 150.0f}, 150.0f, false},
    {"attack", {1.0f, 0.0f}, {-200.0f, 420.0f}, 150.0f, false},
    {"bandeirao", {1.0f, 0.0f}, {-420.0f, 360.0f}, 120.0f, false},
};

}  // namespace

std::vector<DragTransform*> addTouchControls(App& app, GameObject* canvas) {
  std::vector<DragTransform*> controls;
  for (const ControlDesign& c : kControls) {
    GameObject* o = app.createObject(c.name, canvas);
    auto* rect = o->addComponent<RectTransform>();
    rect->setAnchor(c.anchor);
    rect->setAnchoredPosition(c.position);
    rect->setSizeDelta({c.size, c.size});
    o->addComponent<Image>()->setSprite(c.joystick ? std::string("joystick") : std::string("btn_") + c.name);
    o->addComponent<CanvasGroup>();
    if (c.joystick) o->addComponent<TouchJoystick>()->range = c.size / 2.0f;
    else o->addComponent<TouchButton>(c.name);
    controls.push_back(o->addComponent<DragTransform>());
  }
  return controls;
}

}  // namespace tarrow
