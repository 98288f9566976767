#pragma once
// Small helpers the scene builders use: finding the widgets a screen file laid out and wiring
// their listeners, and making the few objects a scene still builds in code.
#include <string>

#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace tarrow::kit {

/// The object at a path of the loaded screens ("Canvas/Menu/btn_loja"). A screen file that
/// lacks it is a fault: the log names the path and an empty object stands in, so the rest of
/// the wiring goes on (the screen-file checks fail on that log line).
GameObject* object(App& app, const std::string& path);

/// The component of type W on the object at the path; a missing one is the same fault, and
/// one is added so the wiring goes on.
template <class W>
W* widget(App& app, const std::string& path) {
  GameObject* o = object(app, path);
  if (W* w = o->getComponent<W>()) return w;
  app.log().errorf("screen files: '{}' has no widget of the kind the scene wires", path);
  return o->addComponent<W>();
}

/// Presses of the button call target->method() while the target lives.
template <class T>
Button* onClick(Button* b, T* target, void (T::*method)()) {
  b->onClick.addListener([ref = Ref<T>(target), method] {
    if (auto* t = ref.get()) (t->*method)();
  });
  return b;
}

/// Presses of the button show (or hide) the panel.
inline Button* shows(Button* b, GameObject* panel, bool shown = true) {
  b->onClick.addListener([ref = Ref<GameObject>(panel), shown] {
    if (auto* p = ref.get()) p->setActive(shown);
  });
  return b;
}

/// A panel shown by the opener button and hidden by its own close button (its way out).
GameObject* openedPanel(App& app, const std::string& panel, const std::string& opener,
                        const std::string& closer = "btn_fechar");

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
