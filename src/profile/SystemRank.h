#pragma once
// The ranking button: opens the ranking and rests for 30 seconds before it can be pressed again.
#include "platform/engine/Component.h"

namespace tarrow {

class Button;
class Conexao;

class SystemRank : public Component {
 public:
  static constexpr double kReopenSeconds = 30.0;

  Ref<Button> btn_rank;
  Ref<Conexao> con;

  void openRank();
  void returnRank();
};

}  // namespace tarrow
