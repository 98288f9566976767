/*
 * Stores the typed text as this device's account code, which the profile load sends to the
 * backend.
 */
#include "profile/TradeOrRemoveCount.h"

#include "platform/engine/App.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "profile/StoredKeys.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow {

void TradeOrRemoveCount::recuperarAcc() {
  auto* field = codRecuperacao.get();
  if (!field || field->text().empty()) return;
  // The panel is locked before anything is stored, so the player cannot submit a second code while
  // the restart notice shows.
  if (auto* p = painel.get()) {
    p->setInteractable(false);
    p->setBlocksRaycasts(false);
  }
  auto& settings = app().settings();
  settings.setString(keys::recupercao, "sim");
  settings.setString(keys::cod, field->text());
  if (auto* area = info.get()) area->mensagem("Servidor", "Recuperacao feita, reinicie o Jogo.", 0, Color::red(), 10.0f);
}

}  // namespace tarrow
