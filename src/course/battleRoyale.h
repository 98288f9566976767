#pragma once
// The shrinking arena: seven platforms fall one after another on the shared match clock.
// Each starts to shake with the warning material in its window, a 5 s countdown is shown,
// and 6 s after it the platform is gone. Every device derives the same sequence from the
// clock, so nothing travels on the network.
#include <array>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace tarrow {

class AsteroidsGameManager;
class Text;

class battleRoyale : public Component {
 public:
  static constexpr float kClockScale = 1.7f;   ///< match seconds per unit of the window scale
  static constexpr float kLastMoment = 70.8f;  ///< past this (120.36 s of clock) nothing more happens
  /// Window starts in clock units (each window is 1 unit long, both ends included).
  static constexpr std::array<float, 7> kWindows{8, 18, 28, 36, 46, 56, 66};
  static constexpr float kCountdownSeconds = 5.0f;
  static constexpr double kFallDelay = 6.0;    ///< countdown end → platform gone

  Ref<AsteroidsGameManager> sceneConfig;
  Ref<Text> countadortxt;                    ///< the countdown text
  bool active = false;                       ///< a countdown is running
  float countdown = kCountdownSeconds;
  std::string mat_effect = "PlatformWarning";  ///< material of a platform about to fall
  std::vector<Ref<GameObject>> basePlataform;  ///< the 7 platforms in falling order
  Ref<GameObject> lastItem;                  ///< the platform to hide next

  void desactiveItem();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void warn(size_t k);
};

}  // namespace tarrow
