#pragma once
// Reward codes: the player types a code, the backend's "getCod.php" answers the prize number
// it is worth (empty when refused), and after a profile reload the prize is granted. One code
// a minute: the button stays locked for 60 s after each accepted code.
#include <string>

#include "platform/engine/Component.h"
#include "platform/web/WebResponse.h"

namespace tarrow {

class Button;
class Conexao;
class EventConfig;
class InputField;
class Network_BasePlayer;
class RewardTarrow;
class teste;

class rewardCod : public Component {
 public:
  static constexpr double kLockSeconds = 60.0;

  Ref<InputField> inputCod;
  Ref<Button> btn_receber;
  Ref<RewardTarrow> reward;
  Ref<Network_BasePlayer> player;
  Ref<Conexao> con;
  Ref<tarrow::teste> teste;

  void EnterCod();
  void returnInteractButton();
  /// Grants prize number `prize` (after the reload); unknown numbers grant nothing.
  void grant(int prize);

 private:
  Routine redeem(std::string code);
  void lockForAMinute();
};

}  // namespace tarrow
