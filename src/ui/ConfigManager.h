#pragma once
// The menu's settings panel: the music volume and the graphics quality, kept in the stored
// settings and applied when the panel starts; also quitting the game and the way into the
// on-screen control layout editor.
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace tarrow {

class AudioSource;
class Dropdown;
class Slider;

class ConfigManager : public Component {
 public:
  static constexpr float kDefaultVolume = 0.1f;

  Ref<Slider> som;          ///< volume slider
  Ref<AudioSource> audioSOm;  ///< the music
  Ref<Dropdown> qualidade;  ///< quality level by index
  std::string editorScene = "__editarhud";

  /// Loads the stored volume and quality and applies them.
  void AttConfig();
  /// The save button.
  void saveCOnfig();
  /// Quits the game.
  void sair();
  /// Leaves the realtime service and opens the layout editor.
  void EditarHud();

 protected:
  void Start() override { AttConfig(); }
};

}  // namespace tarrow
