/*
 * Applies an avatar id to the profile picture and the shared profile; a choice made by the player
 * is also written to the settings and passed to the lobby player, whereas Start only replays the
 * stored id.
 */
#include "economy/avatar.h"

#include "economy/Network_BasePlayer.h"
#include "platform/engine/App.h"
#include "platform/ui/Image.h"
#include "profile/InfoPlayerNetwork.h"

namespace tarrow {

void avatar::Start() { alterarAvatar(app().settings().getInt("avatar", 0)); }

void avatar::alterarAvatar(int id) {
  if (auto* shown = avatar_perfil.get()) shown->setSprite(picture(id));
  app().shared<InfoPlayerNetwork>().selected_Avatar = id;
}

void avatar::AttAvatar(int id) {
  alterarAvatar(id);
  app().settings().setInt("avatar", id);
  app().log().infof("set int avatar{}", id);
  if (auto* player = netPlayer.get()) player->alterarAvatar(id);
}

}  // namespace tarrow
