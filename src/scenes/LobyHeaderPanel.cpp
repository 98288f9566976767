// The menu header (nickname, level, experience, coins, gems, room cards, badge) and the
// nickname change.
#include "economy/Network_BasePlayer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "profile/Conexao.h"
#include "profile/teste.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "ui/CnCCEvents.h"
#include "ui/EventConfig.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow {

void addHeaderPanel(LobyScene& s) {
  App& app = s.app;
  GameObject* header = kit::panel(app, "UI_Config", s.menu);
  // The player lives on an object that is active from the scene's start, so the last match
  // is settled before the menu screen shows.
  auto* player = app.createObject("Network_BasePlayer")->addComponent<Network_BasePlayer>();
  s.player = player;
  s.conexao->player = player;
  player->con = s.conexao;
  player->teste = s.backend;
  player->eventconfig = s.eventConfig;
  player->eventPainel = s.hub;
  player->TXT_Nick = kit::text(app, "TXT_Nick", header);
  player->TXT_Level = kit::text(app, "TXT_Level", header);
  player->TXT_Exp = kit::text(app, "TXT_Exp", header);
  player->TXT_Gemas = kit::text(app, "TXT_Gemas", header);
  player->TXT_Coins = kit::text(app, "TXT_Coins", header);
  player->TXT_CardRoom = kit::text(app, "TXT_CardRoom", header);
  player->versiontxt = {kit::text(app, "txt_versao", header)};
  GameObject* badge = kit::panel(app, "verificado", header, false);
  player->verificado = badge->addComponent<Image>();
  player->Slider_exp = app.createObject("Slider_exp", header)->addComponent<Slider>();
  player->Slider_exp->setInteractable(false);

  GameObject* trade = kit::panel(app, "TradeNick", s.menu, false);
  s.conexao->canvas_tradeNick = trade->addComponent<CanvasGroup>();
  player->InputNewNick = kit::input(app, "InputNewNick", trade, app.config().getInt("menu.nickname.maxLength", 12));
  player->btn_tradeNick = kit::button(app, "btn_tradeNick", trade, player, &Network_BasePlayer::tradeNickName);
  // The menu's "btn_abrirTradeNick" buys the nickname card (the shop panels wire it): only a
  // paid card opens the panel.
}

}  // namespace tarrow
