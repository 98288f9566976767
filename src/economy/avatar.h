#pragma once
// The avatar pictures of the game by id (the ranking and the profile show them) and the
// player's own choice: remembered on the device, shown on the profile picture and handed to
// the lobby so the other players see it.
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace tarrow {

class Image;
class Network_BasePlayer;

class avatar : public Component {
 public:
  std::vector<std::string> avatares;  ///< avatar pictures by id
  Ref<Image> avatar_perfil;           ///< the picture shown
  Ref<Network_BasePlayer> netPlayer;

  /// Shows the stored choice ("avatar", 0 when absent) and sets the profile's `selected_Avatar`.
  void Start() override;
  /// Shows the picture and sets `selected_Avatar`, storing nothing.
  void alterarAvatar(int id);
  /// The player's choice: shown, stored, set on the profile and handed to the lobby.
  void AttAvatar(int id);

  /// The picture of an id; empty when the id is outside the table.
  std::string picture(int id) const {
    return id >= 0 && id < static_cast<int>(avatares.size()) ? avatares[id] : std::string();
  }
};

}  // namespace tarrow
