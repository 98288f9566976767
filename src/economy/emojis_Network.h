#pragma once
// The emotes of a match character. On the owner's device the emote panel offers the owned
// emotes; choosing one closes the buttons and asks every client to show it above and beside
// the character. The player controller receives the call and hands it to `emojiNetwork`.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Maths.h"

namespace tarrow {

class ativarItemLoja;
namespace net {
class NetworkView;
}

class emojis_Network : public Component {
 public:
  static constexpr double kButtonsCloseSeconds = 3.0;
  static constexpr double kEmoteSeconds = 3.0;  ///< an emote shown stays this long
  inline static const Vec3 kOffset{1.0f, 2.0f, 0.0f};

  Ref<net::NetworkView> pv;
  std::vector<std::string> emoji;  ///< emote prefabs by id
  Ref<GameObject> canvasbtns;      ///< the emote buttons
  Ref<GameObject> canvasGeral;     ///< the emote panel
  std::string icon_ativo = "icon_cadeado_aberto", icon_inativo = "icon_cadeado";
  std::vector<Ref<ativarItemLoja>> Canvas_emojis;

  void Start() override;
  void selectEmoji(int i);
  void disableEmoji();
  /// Shows emote id at pos + (1, 2, 0), unrotated; an unknown id shows nothing.
  void emojiNetwork(int id, const Vec3& posx);
};

}  // namespace tarrow
