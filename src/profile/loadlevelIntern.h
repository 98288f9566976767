#pragma once
// The "loading" scene: a counter that fills for about six seconds and a random tip, while
// the menu scene is prepared in the background and let in once the counter is full.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace tarrow {

class Image;
class SceneLoad;
class Text;

class loadlevelIntern : public Component {
 public:
  static constexpr double kStep = 0.06;       ///< seconds per counter step
  static constexpr double kLoadDelay = 6.0;   ///< seconds before the background load starts

  float i = 0.0f;
  Ref<Text> Texto;    ///< percentage
  bool liberado = false;
  Ref<Image> load;    ///< fill bar
  std::vector<std::string> textos;  ///< tips
  Ref<Text> info;     ///< the tip shown
  std::string scene = "__Loby";

  void Start() override;
  void Update() override;

 private:
  Routine counter();
  Routine loadScene();
};

}  // namespace tarrow
