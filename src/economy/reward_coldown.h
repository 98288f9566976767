#pragma once
// The cooldown chest: while the menu is open a chest becomes ready after 180 s, the next
// after 360 s more, and so on (180·n s), up to `StageDiary` waiting chests. Opening one draws
// a prize from the authored table; opening when none is left starts a new cycle. The state
// lives in the stored settings between menu visits; the timer runs only while the menu shows.
#include <string>
#include <vector>

#include "economy/RewardTables.h"
#include "platform/engine/Component.h"

namespace tarrow {

class Animator;
class RewardTarrow;
class Text;

class reward_coldown : public Component {
 public:
  float time = 0;              ///< seconds left before the next chest
  float coldownTime = 180;
  int StageDiary = 4;          ///< most chests that can wait
  int reward = 0;              ///< chests earned in the cycle
  int receive = 0;             ///< chests opened in the cycle
  Ref<Text> timetxt, countReward;
  Ref<GameObject> button;      ///< the chest button, shown while a chest is earned
  Ref<Animator> anim;
  Ref<RewardTarrow> Reward;
  std::vector<reward_ItemBau> recompensas;
  std::vector<int> vetor;

  void Start() override;
  void Update() override;
  void OnDisable() override;

  void claim_reward();
  /// Sorts `vetor` and draws a prize index from the table (see pick).
  int ReturnNumberSort(std::vector<int>& vetor, bool ordemTempCrescente);
  /// The draw for a given r in 0–99: the first sorted chance v ≥ r names the prize (the last
  /// in the table with that chance); 0 when no chance reaches r.
  int pick(std::vector<int>& vetor, bool ordemTempCrescente, int r);

 private:
  void show();
};

}  // namespace tarrow
