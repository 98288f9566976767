#pragma once
// The buttons of the effects page: each remembers an owned effect as the player's choice on
// the device (the match player reads it) and says so in a notice.
#include "platform/engine/Component.h"

namespace tarrow {

class InfomartiveMSG;

class efeitos : public Component {
 public:
  static constexpr float kNoticeSeconds = 3;
  Ref<InfomartiveMSG> Msg;

  void Punho();
  void Bandeirao();
  void Tchau();
  void Ninja();
};

}  // namespace tarrow
