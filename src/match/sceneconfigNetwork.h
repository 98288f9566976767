#pragma once
// The course scene's controller for scenes driven by the second player controller
// (NetworkConfig, used by qualification races): result panels, the qualifying count, the
// cameras and buttons that controller switches, and the course flags it reads. On creation it
// stores whether the race counts as ranked: exactly when the room is a ranked room.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace tarrow {

class TouchButton;
class CanvasGroup;

/// What the scene asks of the second player controller; NetworkConfig implements it.
class SecondPlayerController : public Component {
 public:
  virtual void AssistirProximoJogador() = 0;
  virtual void desconectar() = 0;
};

class sceneconfigNetwork : public Component {
 public:
  Ref<GameObject> Finish_img, Finish_Loser;   ///< result panels
  Ref<SecondPlayerController> player;         ///< the local player's controller, once created
  int PlayersQualifyNecessary = 1;            ///< players that must qualify
  int currentPlayersQualifyNecessary = 0;
  Ref<GameObject> playerCamera, camScene;
  Ref<CanvasGroup> mobileController;
  Ref<TouchButton> btn_pulo, btn_dash;        ///< jump and dash buttons
  Ref<GameObject> rankeadInfo, rankeadInfoLoser;  ///< ranked result panels
  bool blockDashStart = false;
  bool mapaFire = false;
  bool mapaIce = false;

  void ProximoJogador() {
    if (auto* p = player.get()) p->AssistirProximoJogador();
  }
  void SairPartida() {
    if (auto* p = player.get()) p->desconectar();
  }

 protected:
  void Awake() override;
};

}  // namespace tarrow
