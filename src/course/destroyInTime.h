#pragma once
// An object (an effect, a spawned prop) that removes itself `time` seconds after it starts.
#include "platform/engine/App.h"
#include "platform/engine/Component.h"

namespace tarrow {

class destroyInTime : public Component {
 public:
  float time = 3.0f;  ///< seconds

  void DestroyObj() { app().destroy(&gameObject()); }

 protected:
  void Start() override { invoke("DestroyObj", time, [this] { DestroyObj(); }); }
};

}  // namespace tarrow
