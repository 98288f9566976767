#pragma once
// The notification area of a scene: shows error and success notices raised on its hub, and
// notices with an icon for the shop and the lobby.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/Color.h"

namespace tarrow {

class CnCCEvents;

class InfomartiveMSG : public Component {
 public:
  std::string msgTemplate = "MsgSystem";  ///< prefab of the pop-up
  std::vector<std::string> icons;         ///< icon pictures by idSprite; empty entry: no icon
  Ref<CnCCEvents> eventmananger;
  Ref<GameObject> content;                ///< where the pop-ups stack

  void OnEnable() override;
  void OnDisable() override;

  void mensagem(const std::string& titulo, const std::string& desc, int idSprite, const Color& color,
                float time);

 private:
  void onInfo(const std::string& msg);
  void onSuccess(const std::string& msg);
};

}  // namespace tarrow
