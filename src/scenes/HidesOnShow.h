#pragma once
// Keeps screens out of the way of the one it sits on: whenever its object is shown, the
// listed objects are hidden (the start screen and registration once the menu opens).
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace tarrow {

class HidesOnShow : public Component {
 public:
  std::vector<Ref<GameObject>> hides;

 protected:
  void OnEnable() override {
    for (auto& ref : hides)
      if (GameObject* o = ref.get()) o->setActive(false);
  }
};

}  // namespace tarrow
