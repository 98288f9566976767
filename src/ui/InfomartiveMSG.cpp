/*
 * While enabled, the component listens to two hub events, and both handlers end in mensagem(),
 * which has TypeMsgSystem build the pop-up and then adds the icon.
 */
#include "ui/InfomartiveMSG.h"

#include "platform/engine/App.h"
#include "platform/ui/Image.h"
#include "ui/CnCCEvents.h"
#include "ui/TypeMsgSystem.h"

namespace tarrow {

void InfomartiveMSG::OnEnable() {
  if (auto* hub = eventmananger.get()) {
    hub->infomananger.subscribe(this, &InfomartiveMSG::onInfo);
    hub->messenger.subscribe(this, &InfomartiveMSG::onSuccess);
  }
}

// The pairs must equal those of OnEnable(), or a disabled and re-enabled component would show each
// notice twice.
void InfomartiveMSG::OnDisable() {
  if (auto* hub = eventmananger.get()) {
    hub->infomananger.unsubscribe(this, &InfomartiveMSG::onInfo);
    hub->messenger.unsubscribe(this, &InfomartiveMSG::onSuccess);
  }
}

void InfomartiveMSG::mensagem(const std::string& titulo, const std::string& desc, int idSprite,
                              const Color& color, float time) {
  auto* popup = TypeMsgSystem::show(app(), msgTemplate, content.get(), titulo, desc, color, time);
  if (!popup || !popup->Icon) return;
  // With two icons, 0 and 1 are valid; -1, 2 or an empty entry leaves the prefab's own picture.
  if (idSprite >= 0 && idSprite < static_cast<int>(icons.size()) && !icons[idSprite].empty())
    popup->Icon->setSprite(icons[idSprite]);
}

void InfomartiveMSG::onInfo(const std::string& msg) { mensagem("Erro!", msg, 0, Color::red(), 5.0f); }

void InfomartiveMSG::onSuccess(const std::string& msg) { mensagem("Parabéns!", msg, 0, Color::cyan(), 5.0f); }

}  // namespace tarrow
