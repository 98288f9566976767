#pragma once
// The start of a match as the player reads it: while the shared countdown runs the course's
// name and goal ("CORRA ATÉ A CHEGADA") stand over the seconds, and when it ends a big
// "VAI!" with the goal again is shown for a moment. The name and goal are the course's
// catalogue entry, found by the scene's name.
#include "platform/engine/Component.h"

namespace tarrow {

class GameObject;
class Text;
namespace net {
class CountdownTimer;
}

class StartBanner : public Component {
 public:
  Ref<net::CountdownTimer> countdown;  ///< the scene's shared start countdown
  Ref<Text> title;                     ///< the course's name, over the countdown
  Ref<Text> goal;                      ///< the course's goal, over the countdown
  Ref<GameObject> go;                  ///< the "VAI!" banner shown when the countdown ends (starts hidden)
  Ref<Text> goGoal;                    ///< the banner's goal line
  float goSeconds = 1.6f;              ///< how long the banner stays

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void showGo();
  int listener_ = -1;
};

}  // namespace tarrow
