/*
 * Builds a notice from a prefab, counts its lifetime down on a bar and destroys it at the end.
 * show() writes the lifetime that Start() then uses for both the countdown and the removal, so
 * Update() only moves the bar.
 */
#include "ui/TypeMsgSystem.h"

#include "platform/engine/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace tarrow {

void TypeMsgSystem::Start() {
  currentTime = timeColdown;
  if (sliderBar) sliderBar->setValue(1.0f);
  invoke("remove", timeColdown, [this] { app().destroy(&gameObject()); });
}

void TypeMsgSystem::Update() {
  currentTime -= static_cast<float>(app().deltaTime());
  // With 4 of 10 seconds left the bar stands at 0.4; a lifetime of zero gives 0 instead of a
  // division by zero.
  if (sliderBar) sliderBar->setValue(timeColdown > 0.0f ? currentTime / timeColdown : 0.0f);
}

TypeMsgSystem* TypeMsgSystem::show(App& app, const std::string& prefab, GameObject* container,
                                   const std::string& titulo, const std::string& desc,
                                   const Color& color, float time) {
  GameObject* root = app.instantiate(prefab, Vec3(0.0f), maths::identity(), container);
  if (!root) return nullptr;
  auto* popup = root->getComponent<TypeMsgSystem>();
  if (!popup) {
    app.log().errorf("prefab '{}' is not a notice", prefab);
    app.destroy(root);
    return nullptr;
  }
  if (popup->titulo) popup->titulo->setText(titulo);
  if (popup->msg) popup->msg->setText(desc);
  if (popup->fill) popup->fill->setColor(color);
  popup->timeColdown = time;
  return popup;
}

}  // namespace tarrow
