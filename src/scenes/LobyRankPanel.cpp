// The trophy ranking screen and its button.
#include "profile/Conexao.h"
#include "profile/SystemRank.h"
#include "profile/teste.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "economy/Network_BasePlayer.h"
#include "ui/CnCCEvents.h"
#include "ui/EventConfig.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow {

// The screen and its two row containers are handed to Conexao, while SystemRank gets just the
// connection and its button. Openings therefore run from btn_rank through SystemRank::openRank,
// and closing merely hides the screen.
void addRankPanel(LobyScene& s) {
  App& app = s.app;
  Conexao* con = s.conexao;
  GameObject* screen = kit::panel(app, "canvas_rank", s.canvas, false);
  con->canvas_rank = screen;
  con->rankTeste = s.backend;
  con->rank.contentRank = kit::panel(app, "contentRank", screen);
  con->rank.mycontentRank = kit::panel(app, "mycontentRank", screen);
  kit::button(app, "btn_close", screen)->onClick.addListener([ref = Ref<GameObject>(screen)] {
    if (auto* o = ref.get()) o->setActive(false);
  });

  // Placed under the menu, so the button and its component are hidden together with it.
  GameObject* owner = app.createObject("SystemRank", s.menu);
  auto* system = owner->addComponent<SystemRank>();
  system->con = con;
  system->btn_rank = kit::button(app, "btn_rank", owner, system, &SystemRank::openRank);
}

}  // namespace tarrow
