/*
 * Prepares the course scene from the stored settings and then serves the local player's buttons
 * and counter. Awake finds the course record, clears its counts and applies quality; after that,
 * events from the hub reapply the settings or refresh the counter. Leaving and spectating are
 * passed on to the local Player_NetConfig, so they do nothing until that player exists. The record
 * is shared with the players, whose finish calls change the counts shown here.
 */
#include "match/Scene_NetConfig.h"

#include <fmt/format.h>

#include "economy/EconomyKeys.h"
#include "lobby/Catalogue.h"
#include "lobby/LobbyKeys.h"
#include "match/MatchKeys.h"
#include "match/MusicVolume.h"
#include "match/Player_NetConfig.h"
#include "platform/engine/App.h"
#include "platform/engine/Light.h"
#include "platform/engine/AudioSource.h"
#include "platform/kit/FollowCamera.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "profile/StoredKeys.h"
#include "ui/CnCCEvents.h"

namespace tarrow {

void Scene_NetConfig::Awake() {
  if (!modgame) modgame = app().shared<Catalogue>().byScene(app().scenes().activeName());
  GetEffect();
  if (modgame) {
    // The record comes from the app-wide catalogue and outlives the scene, so counts from an
    // earlier match would otherwise carry over.
    modgame->Count_Finish = 0;
    modgame->Players_alive = 0;
  }
  auto& settings = app().settings();
  applyStoredMusicVolume(app(), getComponent<AudioSource>());
  if (auto* b = btn_attack.get()) b->setActive(settings.hasKey(keys::soco));
}

void Scene_NetConfig::OnEnable() {
  if (auto* hub = eventCncc.get()) {
    hub->saveMenu.subscribe(this, &Scene_NetConfig::EventCncc_saveMenu);
    hub->attplayersInfo.subscribe(this, &Scene_NetConfig::attPlayerInRoom);
  }
}

// Mirrors OnEnable, so the hub does not go on calling a scene controller that is disabled.
void Scene_NetConfig::OnDisable() {
  if (auto* hub = eventCncc.get()) {
    hub->saveMenu.unsubscribe(this, &Scene_NetConfig::EventCncc_saveMenu);
    hub->attplayersInfo.unsubscribe(this, &Scene_NetConfig::attPlayerInRoom);
  }
}

void Scene_NetConfig::GetEffect() {
  int quality = app().settings().getInt(keys::qualidade);
  // Also guards the table index below, which has exactly three rows.
  if (quality < 0 || quality > 2) return;  // other values keep the scene's authored look
  static constexpr struct {
    int level;
    bool effects;
    LightShadows shadows;
    float intensity;
  } kTable[] = {{0, false, LightShadows::None, 0.75f}, {2, false, LightShadows::None, 1.0f}, {2, true, LightShadows::Soft, 1.5f}};
  // Quality 1, for example, gives engine level 2 with effects and shadows off and intensity 1.0;
  // quality 2 keeps that level but adds effects, soft shadows and intensity 1.5.
  const auto& row = kTable[quality];
  app().setQualityLevel(row.level);
  for (auto& e : efects)
    if (auto* o = e.get()) o->setActive(row.effects);
  // The window draws the scene by the main light's state; a course that gives its main light
  // no Light component gets one here, so the setting still reaches it.
  if (GameObject* sun = directLight.get()) {
    Light* light = sun->getComponent<Light>();
    if (!light) light = sun->addComponent<Light>();
    light->shadows = row.shadows;
    light->intensity = row.intensity;
  }
}

// The camera changes only if a sensitivity has been stored; otherwise it keeps its own speeds.
// Quality is reapplied either way.
void Scene_NetConfig::EventCncc_saveMenu() {
  if (auto* p = player.get())
    if (auto* cam = p->my_cam.get(); cam && app().settings().hasKey(keys::sensibilidade)) {
      float s = app().settings().getFloat(keys::sensibilidade);
      cam->yawSpeed = s;
      cam->pitchSpeed = s;
    }
  GetEffect();
}

// A race counts those whose race has ended, other categories those still standing. With two
// finished in a room of five, a race shows 2/5. Without a room the second number is 0.
void Scene_NetConfig::attPlayerInRoom() {
  auto* text = playersInGame.get();
  if (!text || !modgame) return;
  int inMatch = 0;
  if (modgame->category == ModGame::Category::Run) {
    inMatch = modgame->Count_Finish;
  } else {
    for (GameObject* o : app().findAllWithTag("Player"))
      if (auto* p = o->getComponent<Player_NetConfig>(); p && p->net.alive) ++inMatch;
  }
  const net::CurrentRoom* room = app().shared<net::RoomClient>().room();
  int roomCount = room ? room->playerCount() : 0;
  text->setText(fmt::format("Jogadores:<size=80>{}/<color=red>{}</color></size>", inMatch, roomCount));
}

void Scene_NetConfig::leave(bool quitMark) {
  if (!modgame) return;
  if (!modgame->Start) {
    if (auto* hub = eventCncc.get()) hub->infoMananger(kWaitToLeave);
    return;
  }
  Player_NetConfig* p = player.get();
  if (!p) return;
  // Written before sair() leaves the room. The other branch deletes the key so that a mark from an
  // earlier match does not stay behind.
  if (quitMark) app().settings().setString(keys::quit, "1");
  else app().settings().deleteKey(keys::quit);
  // Finish() is not called here: a player still alive gets its loss from its own OnDisable.
  p->sair();
}

void Scene_NetConfig::sair() { leave(true); }

void Scene_NetConfig::VoltarAoLoby() { leave(false); }

void Scene_NetConfig::viewNextPlayer() {
  if (auto* p = player.get()) p->AssistirProximoJogador();
}

}  // namespace tarrow
