// The trophy ranking screen and its button.
#include "profile/Conexao.h"
#include "profile/SystemRank.h"
#include "profile/teste.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"

namespace tarrow {

// Gives the account controller the ranking screen, its two content objects and the backend client,
// then puts the component behind the menu's ranking button and links it to that controller.
// addLobySpine must run first, since the controller is dereferenced without a null check.
void addRankPanel(LobyScene& s) {
  App& app = s.app;
  Conexao* con = s.conexao;
  GameObject* screen = kit::object(app, "Canvas/canvas_rank");
  con->canvas_rank = screen;
  con->rankTeste = s.backend;
  con->rank.contentRank = kit::object(app, "Canvas/canvas_rank/contentRank");
  con->rank.mycontentRank = kit::object(app, "Canvas/canvas_rank/mycontentRank");
  kit::shows(kit::widget<Button>(app, "Canvas/canvas_rank/btn_close"), screen, false);

  auto* system = kit::object(app, "Canvas/Menu/SystemRank")->addComponent<SystemRank>();
  system->con = con;
  system->btn_rank = kit::onClick(kit::widget<Button>(app, "Canvas/Menu/SystemRank/btn_rank"), system, &SystemRank::openRank);
}

}  // namespace tarrow
