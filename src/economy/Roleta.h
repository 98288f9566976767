#pragma once
// The reward wheel's game rules on top of the spin-wheel widget: a free spin (reached through
// an advert, or the menu's `rodar`) and a paid spin for 200 gems both reload the profile
// first; when the wheel stops, the piece under the pointer is granted through the reward
// presentation one second later. Accessory pieces pay only on paid spins.
#include <string>
#include <vector>

#include "economy/r_type.h"
#include "platform/engine/Component.h"

namespace tarrow {

class Button;
class Conexao;
class Network_BasePlayer;
class RewardTarrow;
class SpinWheel;
class teste;

class Roleta : public Component {
 public:
  static constexpr int kSpinPrice = 200;           ///< gems
  static constexpr double kPaidButtonLockSeconds = 13.0;
  static constexpr double kGrantDelaySeconds = 1.0;

  Ref<SpinWheel> wheel;
  /// Prize type and item id of each widget piece, by piece index.
  std::vector<r_type> types;
  std::vector<std::string> unitids;

  Ref<GameObject> Canvasspin;  ///< the wheel screen
  Ref<RewardTarrow> Reward;
  std::string amount, unitid, icon;  ///< the last piece landed
  Ref<Button> btn_Gemas;             ///< the paid-spin button
  Ref<Network_BasePlayer> player;
  Ref<Conexao> con;
  Ref<tarrow::teste> teste;

  void Start() override;
  void OnDestroy() override;

  /// The free spin: reloads the profile, then spins unless the wheel already turns.
  void Spin();
  void SpinGemas();
  void returBtn();

  void vcoin();
  void vcristal();
  void vcomum();
  void vraro();
  void vlendario();
  void vexp();
  void vdiversos();
  void vacessorio();

 private:
  void onSpinEnd(int piece);
  void grantItem(r_type type);
  bool paidSpin_ = false;  ///< the turning spin was paid for
  int endListener_ = 0;
};

}  // namespace tarrow
