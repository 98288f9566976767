// The menu character in the player's outfit (the stored choices, shown again at every menu
// start) and the profile picture of the chosen avatar.
#include "economy/Network_BasePlayer.h"
#include "economy/Skins.h"
#include "economy/avatar.h"
#include "platform/engine/Animator.h"
#include "scenes/LobyScene.h"
#include "scenes/OutfitKit.h"
#include "scenes/SceneKit.h"

namespace tarrow {

void addOutfitPanels(LobyScene& s) {
  App& app = s.app;
  GameObject* model = app.createObject("personagem", s.character);
  Skins* outfit = addOutfit(app, s.character, model, app.createObject("items_head", model),
                            app.createObject("items_accessories", model), app.createObject("items_schould", model));
  outfit->lobby = true;
  outfit->player_in_lobby = model->addComponent<Animator>();

  s.avatars->avatar_perfil = kit::widget<Image>(app, "Canvas/Menu/avatar_perfil");
  s.avatars->netPlayer = s.player;
}

}  // namespace tarrow
