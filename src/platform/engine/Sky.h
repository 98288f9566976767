#pragma once
// The look of a scene's sky and air: a gradient from the zenith down to the horizon and on
// down to what lies far below (a void or the sea), and the fog that fades distant things
// into the horizon colour. The desktop view uses the first Sky of the scene.
#include "platform/engine/Component.h"
#include "platform/ui/Color.h"

namespace tarrow {

class Sky : public Component {
 public:
  Color zenith{0.22f, 0.45f, 0.86f, 1.0f};
  Color horizon{0.78f, 0.88f, 0.97f, 1.0f};
  Color below{0.16f, 0.20f, 0.34f, 1.0f};  ///< straight down, far under the course
  float fogStart = 35.0f;                  ///< world units from the eye where fog begins
  float fogEnd = 220.0f;                   ///< where it hides everything
};

}  // namespace tarrow
