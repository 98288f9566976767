/*
 * Carries an emote from the owner's choice to the clients: Start and selectEmoji act only when the
 * network view is this client's own, while emojiNetwork has no such check.
 */
#include "economy/emojis_Network.h"

#include "economy/Loja.h"
#include "platform/engine/App.h"
#include "platform/net/NetworkView.h"

namespace tarrow {

void emojis_Network::Start() {
  net::NetworkView* view = pv.get();
  if (!view || !view->isMine()) return;
  if (auto* panel = canvasGeral.get()) panel->setActive(true);
  Loja::openEmotePage(app(), Canvas_emojis, icon_ativo, icon_inativo);
}

void emojis_Network::selectEmoji(int i) {
  net::NetworkView* view = pv.get();
  if (!view || !view->isMine()) return;
  if (auto* buttons = canvasbtns.get()) buttons->setActive(false);
  invoke("disableEmoji", kButtonsCloseSeconds, [this] { disableEmoji(); });
  app().log().infof("emoji:{}", i);
  // Sends the position at the moment of the choice; the offset is added later, in emojiNetwork.
  view->call("SendEmoji", net::CallTarget::All, static_cast<int32_t>(i), transform().position());
}

void emojis_Network::disableEmoji() {
  if (auto* buttons = canvasbtns.get()) buttons->setActive(false);
}

void emojis_Network::emojiNetwork(int id, const Vec3& posx) {
  // The id indexes this client's own prefab list, so it is range-checked before the lookup.
  if (id < 0 || id >= static_cast<int>(emoji.size())) {
    app().log().warningf("no emote {}", id);
    return;
  }
  if (GameObject* shown = app().instantiate(emoji[id], posx + kOffset, maths::identity()))
    app().destroy(shown, kEmoteSeconds);
}

}  // namespace tarrow
