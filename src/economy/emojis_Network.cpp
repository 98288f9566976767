#include "economy/emojis_Network.h"

#include "platform/engine/App.h"
#include "platform/ui/Image.h"

namespace tarrow {

void emojis_Network::emojiNetwork(int id, const Vec3& posx) {
  GameObject* bubble = app().instantiate(bubblePrefab, posx + Vec3(1.0f, 2.0f, 0.0f), maths::identity());
  if (!bubble) return;
  if (auto* picture = bubble->getComponentInChildren<Image>(true)) picture->setSprite("emoji_" + std::to_string(id));
}

}  // namespace tarrow
