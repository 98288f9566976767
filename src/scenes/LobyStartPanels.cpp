// The start screen: terms, version texts, the play button, and the blocking notice panels
// that the version gate and a suspended account show over it.
#include "profile/Conexao.h"
#include "profile/OpenGame.h"
#include "profile/startLobby.h"
#include "profile/teste.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"

namespace tarrow {

void addStartPanels(LobyScene& s) {
  App& app = s.app;
  auto button = [&app](const std::string& path) { return kit::widget<Button>(app, path); };
  auto text = [&app](const std::string& path) { return kit::widget<Text>(app, path); };

  // The backend client's own terms panel.
  GameObject* terms = kit::object(app, "Canvas/Start/Terms");
  kit::shows(kit::onClick(button("Canvas/Start/Terms/btn_accept"), s.backend, &teste::acceptsTerms), terms, false);
  kit::onClick(button("Canvas/Start/Terms/btn_close"), s.backend, &teste::fechar);
  s.backend->terms = terms;
  s.backend->versiontxt = text("Canvas/Start/versiontxt");
  s.backend->versaotxt = {text("Canvas/Start/versaotxt"), text("Canvas/Menu/versaotxt_menu")};

  // The start-up components live beside the screens, so hiding a screen never stops them.
  auto* open = app.createObject("OpenGame")->addComponent<OpenGame>();
  open->con = s.conexao;
  open->connection = s.conexao;
  open->version = text("Canvas/Start/version");
  // Locked until the terms are known to be accepted (OpenGame unlocks it).
  s.playButton = button("Canvas/Start/btn_start");
  s.playButton->setInteractable(false);
  open->btn_start = s.playButton;
  open->Term_service = kit::widget<Toggle>(app, "Canvas/Start/Term_service");
  Ref<OpenGame> openRef(open);
  open->Term_service->onValueChanged.addListener([openRef](bool) {
    if (auto* o = openRef.get()) o->ConfirmTermToogle();
  });
  open->indication = kit::object(app, "Canvas/Start/indication");
  open->outraconta = button("Canvas/Start/outraconta");
  open->canvas_chave = kit::object(app, "Canvas/Start/canvas_chave");
  kit::shows(open->outraconta.get(), open->canvas_chave.get());
  kit::shows(button("Canvas/Start/canvas_chave/btn_fechar"), open->canvas_chave.get(), false);
  // Over every screen (registration included) until confirmed.
  GameObject* firstView = kit::object(app, "Canvas/firstViewTerm");
  kit::onClick(button("Canvas/firstViewTerm/btn_confirm"), open, &OpenGame::ConfirmTerm);
  open->firstViewTerm = firstView;
  kit::onClick(button("Canvas/Start/btn_privacy"), open, &OpenGame::OpenURL);
  kit::onClick(button("Canvas/Start/btn_site"), open, &OpenGame::OpenURLSite);
  kit::onClick(button("Canvas/Start/btn_quit"), open, &OpenGame::fechar);

  auto* starter = app.createObject("startLobby")->addComponent<startLobby>();
  starter->btn = &open->btn_start->gameObject();
  starter->canvas = s.start;
  starter->canvasLobby = s.lobby;
  starter->Character = s.character;

  // Notice panels over every screen: nothing behind them can be used.
  s.conexao->desatualizado_manutenção = kit::object(app, "Canvas/desatualizado_manutenção");
  s.conexao->desatualizado_manutenção_txt = text("Canvas/desatualizado_manutenção/txt");
  s.conexao->Canal_Manutenção = kit::object(app, "Canvas/Canal_Manutenção");
  button("Canvas/Canal_Manutenção/link_manutencao");  // the gate points it at its link
  s.conexao->link_manutencao = text("Canvas/Canal_Manutenção/link_manutencao");
}

}  // namespace tarrow
