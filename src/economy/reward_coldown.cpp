/*
 * Counts down to chests while enabled and draws a prize for each one opened. Update raises reward
 * and sets the next wait, claim_reward raises receive, and their difference is the number waiting.
 * OnDisable stores the timer and reward, and Start reads them back.
 */
#include "economy/reward_coldown.h"

#include <cmath>

#include "economy/EconomyKeys.h"
#include "economy/RewardTarrow.h"
#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/engine/Maths.h"
#include "platform/ui/Text.h"

namespace tarrow {

namespace {
constexpr float kNoMoreChests = 99999;
}

void reward_coldown::Start() {
  auto& settings = app().settings();
  time = settings.hasKey(keys::timebau) ? settings.getFloat(keys::timebau) : coldownTime;
  reward = settings.getInt(keys::rewardbau);
  receive = settings.getInt(keys::receivebau);
  show();
}

void reward_coldown::Update() {
  time -= static_cast<float>(app().deltaTime());
  if (time <= 0) {
    if (reward < StageDiary) {
      reward += 1;
      // The wait uses the count just raised: with coldownTime 180, reward 1 sets 180 s, 2 sets 360
      // s and 3 sets 540 s.
      time = coldownTime * static_cast<float>(reward);
    } else {
      time = kNoMoreChests;
    }
  }
  show();
}

void reward_coldown::show() {
  if (auto* t = timetxt.get())
    t->setText(reward < StageDiary ? std::to_string(maths::roundToInt(time)) + "s" : std::string());
  if (auto* t = countReward.get()) t->setText(std::to_string(reward - receive));
  // Tests chests earned, not chests unopened, so the button remains after the last opening and a
  // further press reaches the reset in claim_reward.
  bool ready = reward > 0;
  if (auto* b = button.get()) b->setActive(ready);
  if (auto* a = anim.get()) a->setEnabled(ready);
}

// The opened count is missing here because claim_reward stores it whenever it changes.
void reward_coldown::OnDisable() {
  auto& settings = app().settings();
  settings.setFloat(keys::timebau, time);
  settings.setInt(keys::rewardbau, reward);
}

void reward_coldown::claim_reward() {
  auto& settings = app().settings();
  auto& log = app().log();
  if (receive >= reward) {
    log.info("exedeu limit");
    receive = 0;
    reward = 0;
    time = 180;
    for (const char* key : {keys::receivebau, keys::rewardbau, keys::limitbau, keys::timebau}) settings.deleteKey(key);
  } else if (reward > 0) {
    vetor.clear();
    // Chances are cut to whole numbers in a separate list, so pick can sort them without
    // disturbing the prize table.
    for (const auto& prize : recompensas) vetor.push_back(static_cast<int>(prize.chance));
    int index = ReturnNumberSort(vetor, true);
    log.infof("ID Sorteada FOI{}", index);
    if (index >= 0 && index < static_cast<int>(recompensas.size())) {
      const auto& prize = recompensas[index];
      if (auto* present = Reward.get())
        present->Refresh(std::to_string(prize.amount), prize.type, true, prize.unitid, prize.icon);
    } else {
      log.error("the chest has no prizes");
    }
    receive += 1;
    settings.setInt(keys::receivebau, receive);
  }
  // After a reset this writes back the timer key just deleted, now holding 180.
  settings.setFloat(keys::timebau, time);
  show();
}

int reward_coldown::ReturnNumberSort(std::vector<int>& values, bool ordemTempCrescente) {
  return pick(values, ordemTempCrescente, app().random().range(0, 100));
}

int reward_coldown::pick(std::vector<int>& values, bool ordemTempCrescente, int r) {
  // A bubble sort, as the table is a handful of entries.
  for (size_t i = 0; i + 1 < values.size(); ++i)
    for (size_t j = 0; j + 1 < values.size() - i; ++j)
      if (ordemTempCrescente ? values[j] > values[j + 1] : values[j] < values[j + 1]) std::swap(values[j], values[j + 1]);
  // With chances 50, 10, 30 the sorted list is 10, 30, 50: r = 25 stops at 30 and gives index 2,
  // while r = 70 passes them all and gives 0.
  for (int v : values) {
    if (v < r) continue;
    int index = 0;
    for (size_t k = 0; k < recompensas.size(); ++k)
      if (static_cast<int>(recompensas[k].chance) == v) {
        index = static_cast<int>(k);
        app().log().infof("Num Sortido: {} Chance: {}%ID: {}", r, v, index);
      }
    return index;
  }
  return 0;
}

}  // namespace tarrow
