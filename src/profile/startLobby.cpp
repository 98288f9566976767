/*
 * Chooses between the play button and the lobby view from a stored disconnection mark, then
 * applies the stored graphics level on either path.
 */
#include "profile/startLobby.h"

#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"
#include "profile/StoredKeys.h"

namespace tarrow {

void startLobby::Start() {
  auto& settings = app().settings();
  if (settings.getString(keys::Desconectou) == "sim") {
    if (auto* o = canvas.get()) o->setActive(false);
    if (auto* o = Character.get()) o->setActive(true);
    if (auto* o = canvasLobby.get()) o->setActive(true);
    if (auto* o = btn.get()) o->setActive(false);
    // The match's room connection is not carried back into the menu.
    if (auto* rooms = app().findShared<net::RoomClient>()) rooms->disconnect();
    // The mark is used up here, so the next entry into the menu shows the play button again.
    settings.deleteKey(keys::Desconectou);
  } else if (auto* o = btn.get()) {
    o->setActive(true);
  }
  qualidade(100);
}

void startLobby::qualidade(int valor) {
  auto& settings = app().settings();
  // 100 is a signal and not a level: it is never stored, and with nothing stored the current level
  // stays.
  if (valor != 100) {
    app().setQualityLevel(valor);
    settings.setInt(keys::qualidade, valor);
  } else if (settings.hasKey(keys::qualidade)) {
    app().setQualityLevel(settings.getInt(keys::qualidade));
  }
  app().log().infof("quality level {}", app().qualityLevel());
}

}  // namespace tarrow
