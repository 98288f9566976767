#pragma once
// One timed pop-up notice: a title, a message, a colour carried by its countdown bar, and a
// lifetime after which it removes itself. Both notice entry points copy the same template.
#include <string>

#include "platform/engine/Component.h"
#include "platform/ui/Color.h"

namespace tarrow {

class Image;
class Slider;
class Text;

class TypeMsgSystem : public Component {
 public:
  Ref<Image> Icon;
  Ref<Slider> sliderBar;       ///< counts down from 1 to 0
  float timeColdown = 10.0f;   ///< lifetime, seconds
  float currentTime = 0.0f;    ///< seconds left
  Ref<Text> titulo;
  Ref<Text> msg;
  Ref<Image> fill;             ///< the bar's fill; its colour is the notice's colour

  void Start() override;
  void Update() override;

  /// Makes a pop-up from the prefab as the last child of the container; nullptr (logged)
  /// when the prefab is unknown or has no TypeMsgSystem.
  static TypeMsgSystem* show(App& app, const std::string& prefab, GameObject* container,
                             const std::string& titulo, const std::string& desc, const Color& color,
                             float time);
};

}  // namespace tarrow
