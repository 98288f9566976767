#pragma once
// The menu-scene starter: opens straight on the lobby view after a lost match connection,
// and applies the stored graphics quality.
#include "platform/engine/Component.h"

namespace tarrow {

class startLobby : public Component {
 public:
  Ref<GameObject> btn;          ///< the play button
  Ref<GameObject> canvas;       ///< the start screen
  Ref<GameObject> canvasLobby;  ///< the lobby screen
  Ref<GameObject> Character;    ///< the character preview

  void Start() override;
  /// 100 re-applies the stored level; any other value becomes the level and is stored.
  void qualidade(int valor);
};

}  // namespace tarrow
