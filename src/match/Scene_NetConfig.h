#pragma once
// The course scene's controller for scenes driven by Player_NetConfig: it applies the
// device settings to the scene (graphics quality, music volume, whether the punch button
// exists), keeps the players counter, offers the leave and spectate buttons and holds the
// panels and points the players use.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace tarrow {

class AudioSource;
class Button;
class CanvasGroup;
class CnCCEvents;
class Player_NetConfig;
class Text;
struct ModGame;

class Scene_NetConfig : public Component {
 public:
  Ref<CanvasGroup> Mobile_controller;   ///< on-screen controls, shown by the local player
  Ref<GameObject> Start_Cam;            ///< camera used until the local player exists
  Ref<Player_NetConfig> player;         ///< the local player's controller, once created
  Ref<GameObject> Canvas_Win, Canvas_Loser;
  ModGame* modgame = nullptr;           ///< the course's record, found by the scene's name
  std::vector<Ref<GameObject>> efects;  ///< effects shown only at the highest quality
  Ref<GameObject> directLight;          ///< the main light: its Light follows the quality setting
  Ref<Text> playersInGame;
  Ref<GameObject> canvas_playerWin;
  Ref<Text> playerWin;
  Ref<CanvasGroup> btn_dash;
  Ref<GameObject> btn_attack;
  Ref<GameObject> SpawnChegada;         ///< the arrival point
  Ref<GameObject> btn_proximoJogador;
  Ref<CnCCEvents> eventCncc;

  static constexpr const char* kWaitToLeave = "Aguarde começar a partida para sair!";

  void GetEffect();
  void EventCncc_saveMenu();
  void attPlayerInRoom();
  void sair();
  void VoltarAoLoby();
  void viewNextPlayer();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void leave(bool quitMark);
};

}  // namespace tarrow
