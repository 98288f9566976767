#pragma once
// Carries a cool-down across scenes: it picks up the stored seconds when it starts, counts
// them down every frame (past zero too) and stores what is left when it is disabled, as the
// scene it lives in closes. The rewarded-advert screen reads and writes the same key.
#include "platform/engine/Component.h"

namespace tarrow {

class ResetTimeColdown : public Component {
 public:
  float timeColdown = 100.0f;  ///< seconds left; 100 until it starts

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  bool started_ = false;
};

}  // namespace tarrow
