/*
 * Requests the ranking and blocks the button at once; the timer releases it whether or not an
 * answer has arrived.
 */
#include "profile/SystemRank.h"

#include "platform/ui/Button.h"
#include "profile/Conexao.h"

namespace tarrow {

void SystemRank::openRank() {
  if (auto* b = btn_rank.get()) b->setInteractable(false);
  if (auto* c = con.get()) c->GetRank();
  invoke("returnRank", kReopenSeconds, [this] { returnRank(); });
}

void SystemRank::returnRank() {
  if (auto* b = btn_rank.get()) b->setInteractable(true);
}

}  // namespace tarrow
