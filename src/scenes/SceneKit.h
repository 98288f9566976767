#pragma once
// Small helpers the scene builders use to lay out panels, texts and buttons by name.
#include <string>

#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace tarrow::kit {

/// An empty object under the parent, shown or hidden.
inline GameObject* panel(App& app, const std::string& name, GameObject* parent, bool shown = true) {
  GameObject* o = app.createObject(name, parent);
  o->setActive(shown);
  return o;
}

/// A panel that, while shown, stops every widget drawn before it (its own stay usable).
inline GameObject* blockingPanel(App& app, const std::string& name, GameObject* parent, bool shown = true) {
  GameObject* o = panel(app, name, parent, shown);
  o->addComponent<Image>()->setBlocksTouches(true);
  return o;
}

inline Text* text(App& app, const std::string& name, GameObject* parent, std::string initial = {}) {
  return app.createObject(name, parent)->addComponent<Text>(std::move(initial));
}

inline Image* image(App& app, const std::string& name, GameObject* parent, std::string sprite = {}) {
  auto* img = app.createObject(name, parent)->addComponent<Image>();
  img->setSprite(std::move(sprite));
  return img;
}

inline InputField* input(App& app, const std::string& name, GameObject* parent, int characterLimit = 0) {
  auto* field = app.createObject(name, parent)->addComponent<InputField>();
  field->setCharacterLimit(characterLimit);
  return field;
}

inline Toggle* toggle(App& app, const std::string& name, GameObject* parent) {
  return app.createObject(name, parent)->addComponent<Toggle>();
}

/// A slider over [min, max], starting at max.
inline Slider* slider(App& app, const std::string& name, GameObject* parent, float min, float max) {
  auto* s = app.createObject(name, parent)->addComponent<Slider>();
  s->setRange(min, max);
  s->setValue(max, false);
  return s;
}

/// A button with no action yet.
inline Button* button(App& app, const std::string& name, GameObject* parent) {
  return app.createObject(name, parent)->addComponent<Button>();
}

/// A button whose press calls target->method() while the target lives.
template <class T>
Button* button(App& app, const std::string& name, GameObject* parent, T* target, void (T::*method)()) {
  auto* b = app.createObject(name, parent)->addComponent<Button>();
  Ref<T> ref(target);
  b->onClick.addListener([ref, method] {
    if (auto* t = ref.get()) (t->*method)();
  });
  return b;
}

/// A button that shows a panel.
inline Button* opener(App& app, const std::string& name, GameObject* parent, GameObject* panel) {
  auto* b = button(app, name, parent);
  b->onClick.addListener([ref = Ref<GameObject>(panel)] {
    if (auto* p = ref.get()) p->setActive(true);
  });
  return b;
}

/// A button on a panel that hides it.
inline Button* closer(App& app, const std::string& name, GameObject* panel) {
  auto* b = button(app, name, panel);
  b->onClick.addListener([ref = Ref<GameObject>(panel)] {
    if (auto* p = ref.get()) p->setActive(false);
  });
  return b;
}

}  // namespace tarrow::kit
