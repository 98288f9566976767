// The menu header (nickname, level, experience, coins, gems, room cards, badge) and the
// nickname change.
#include "economy/Network_BasePlayer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "profile/Conexao.h"
#include "profile/teste.h"
#include "scenes/HidesOnShow.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "ui/CnCCEvents.h"
#include "ui/EventConfig.h"

namespace tarrow {

void addHeaderPanel(LobyScene& s) {
  App& app = s.app;
  const std::string header = "Canvas/Menu/UI_Config/";
  auto text = [&](const char* name) { return kit::widget<Text>(app, header + name); };
  // The player lives on an object that is active from the scene's start, so the last match
  // is settled before the menu screen shows.
  auto* player = app.createObject("Network_BasePlayer")->addComponent<Network_BasePlayer>();
  s.player = player;
  s.conexao->player = player;
  player->con = s.conexao;
  player->teste = s.backend;
  player->eventconfig = s.eventConfig;
  player->eventPainel = s.hub;
  player->TXT_Nick = text("TXT_Nick");
  player->TXT_Level = text("TXT_Level");
  player->TXT_Exp = text("TXT_Exp");
  player->TXT_Gemas = text("TXT_Gemas");
  player->TXT_Coins = text("TXT_Coins");
  player->TXT_CardRoom = text("TXT_CardRoom");
  player->versiontxt = {text("txt_versao")};
  player->verificado = kit::widget<Image>(app, header + "verificado");
  player->Slider_exp = kit::widget<Slider>(app, header + "Slider_exp");

  // Opened by buying the nickname card (the shop panels wire the pencil by the nickname).
  GameObject* trade = kit::object(app, "Canvas/Menu/TradeNick");
  kit::shows(kit::widget<Button>(app, "Canvas/Menu/TradeNick/btn_fechar"), trade, false);
  s.conexao->canvas_tradeNick = trade->addComponent<CanvasGroup>();
  player->InputNewNick = kit::widget<InputField>(app, "Canvas/Menu/TradeNick/InputNewNick");
  player->InputNewNick->setCharacterLimit(app.config().getInt("menu.nickname.maxLength", 12));
  player->btn_tradeNick =
      kit::onClick(kit::widget<Button>(app, "Canvas/Menu/TradeNick/btn_tradeNick"), player, &Network_BasePlayer::tradeNickName);

  // Once the menu shows, the start screen and registration step aside.
  auto* aside = s.menu->addComponent<HidesOnShow>();
  aside->hides = {Ref<GameObject>(s.start), Ref<GameObject>(kit::object(app, "Canvas/CanvasLogin"))};
}

}  // namespace tarrow
