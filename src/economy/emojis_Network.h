#pragma once
// The emote picker on a player character. Here: the receiving side, which shows the emote a
// member picked beside and above that member's character on every device (the player
// controller hands it `SendEmoji`). The picker's own panel comes with the cosmetics.
#include <string>

#include "platform/engine/Component.h"

namespace tarrow {

class emojis_Network : public Component {
 public:
  std::string bubblePrefab = "EmojiBubble";  ///< spawned per emote; its image shows "emoji_<id>"

  /// Spawns emote `id` at `posx` + (1, 2, 0), with no rotation.
  void emojiNetwork(int id, const Vec3& posx);
};

}  // namespace tarrow
