// The start screen: terms, version texts, the play button, and the blocking notice panels
// that the version gate and a suspended account show over it.
#include "profile/Conexao.h"
#include "profile/OpenGame.h"
#include "profile/startLobby.h"
#include "profile/teste.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "economy/Network_BasePlayer.h"
#include "ui/CnCCEvents.h"
#include "ui/EventConfig.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow {

void addStartPanels(LobyScene& s) {
  App& app = s.app;
  GameObject* start = s.start;

  // The backend client's own terms panel.
  GameObject* terms = kit::panel(app, "Terms", start);
  kit::button(app, "btn_accept", terms, s.backend, &teste::acceptsTerms)
      ->onClick.addListener([ref = Ref<GameObject>(terms)] {
        if (auto* t = ref.get()) t->setActive(false);
      });
  kit::button(app, "btn_close", terms, s.backend, &teste::fechar);
  s.backend->terms = terms;
  s.backend->versiontxt = kit::text(app, "versiontxt", start);
  s.backend->versaotxt = {kit::text(app, "versaotxt", start), kit::text(app, "versaotxt_menu", s.menu)};

  // The start-up components live beside the screens, so hiding a screen never stops them.
  auto* open = app.createObject("OpenGame")->addComponent<OpenGame>();
  open->con = s.conexao;
  open->connection = s.conexao;
  open->version = kit::text(app, "version", start);
  // Locked until the terms are known to be accepted (OpenGame unlocks it).
  s.playButton = kit::button(app, "btn_start", start);
  s.playButton->setInteractable(false);
  open->btn_start = s.playButton;
  open->Term_service = kit::toggle(app, "Term_service", start);
  Ref<OpenGame> openRef(open);
  open->Term_service->onValueChanged.addListener([openRef](bool) {
    if (auto* o = openRef.get()) o->ConfirmTermToogle();
  });
  open->indication = kit::panel(app, "indication", start, false);
  open->outraconta = kit::button(app, "outraconta", start);
  open->canvas_chave = kit::panel(app, "canvas_chave", start, false);
  open->outraconta->onClick.addListener([ref = open->canvas_chave] {
    if (auto* panel = ref.get()) panel->setActive(true);
  });
  // Over every screen (registration included) until confirmed.
  GameObject* firstView = kit::blockingPanel(app, "firstViewTerm", s.canvas, false);
  s.overlays.push_back(firstView);
  kit::button(app, "btn_confirm", firstView, open, &OpenGame::ConfirmTerm);
  open->firstViewTerm = firstView;
  kit::button(app, "btn_privacy", start, open, &OpenGame::OpenURL);
  kit::button(app, "btn_site", start, open, &OpenGame::OpenURLSite);
  kit::button(app, "btn_quit", start, open, &OpenGame::fechar);

  auto* starter = app.createObject("startLobby")->addComponent<startLobby>();
  starter->btn = &open->btn_start->gameObject();
  starter->canvas = start;
  starter->canvasLobby = s.lobby;
  starter->Character = s.character;

  // Notice panels over every screen: nothing behind them can be used.
  GameObject* blocked = kit::blockingPanel(app, "desatualizado_manutenção", s.canvas, false);
  s.conexao->desatualizado_manutenção = blocked;
  s.conexao->desatualizado_manutenção_txt = kit::text(app, "txt", blocked);
  GameObject* channel = kit::blockingPanel(app, "Canal_Manutenção", s.canvas, false);
  s.overlays.push_back(blocked);
  s.overlays.push_back(channel);
  s.conexao->Canal_Manutenção = channel;
  auto* link = kit::text(app, "link_manutencao", channel);
  link->gameObject().addComponent<Button>();  // the gate points it at its link
  s.conexao->link_manutencao = link;
}

}  // namespace tarrow
