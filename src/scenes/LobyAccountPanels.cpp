// Account panels of the menu: linking an e-mail, recovering an account by e-mail on a new
// device, taking an account over by its code, and the developer code generator.
#include "platform/ui/CanvasGroup.h"
#include "profile/Conexao.h"
#include "profile/TradeOrRemoveCount.h"
#include "profile/geradorCodigo.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "economy/Network_BasePlayer.h"
#include "ui/CnCCEvents.h"
#include "ui/EventConfig.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow {

// Builds the account panels under the menu and start screens and stores their fields and buttons
// in the components that act on them. Conexao serves linking and e-mail recovery, while the
// take-over and the code generator each get a component of their own. The scene's menu, start,
// conexao and info must be set beforehand, as they are used here without a check.
void addAccountPanels(LobyScene& s) {
  App& app = s.app;
  Conexao* con = s.conexao;

  GameObject* link = kit::panel(app, "VincularEmail", s.menu, false);
  con->vincularEmail = kit::input(app, "vincularEmail", link);
  kit::button(app, "btn_vincular", link, con, &Conexao::vincularContadeEmail);
  kit::opener(app, "btn_abrirVincular", s.menu, link);

  GameObject* recovery = kit::panel(app, "Recuperacao", s.start, false);
  con->EmailRecuepracao = kit::input(app, "EmailRecuepracao", recovery);
  con->codRecuepracao = kit::input(app, "codRecuepracao", recovery);
  // Recovery opens with only the e-mail field and btn_codigoRecup showing; the code field and
  // btn_recuperacao start inactive.
  con->codRecuepracao->gameObject().setActive(false);
  con->btn_codigoRecup = kit::button(app, "btn_codigoRecup", recovery, con, &Conexao::EnviarCOdRecuperacao);
  con->btn_recuperacao = kit::button(app, "btn_recuperacao", recovery, con, &Conexao::recuperaracc);
  con->btn_recuperacao->gameObject().setActive(false);
  // Both members refer to the same button, so switching one on or off switches the other.
  con->btn_acesso = con->btn_recuperacao;
  kit::opener(app, "btn_abrirRecuperacao", s.start, recovery);

  // The take-over panel sits in the account-code panel of the start screen.
  GameObject* chave = s.start->find("canvas_chave");
  // If "canvas_chave" is not found, the component lands on the start screen itself, and the
  // CanvasGroup added next then covers that whole screen.
  auto* takeOver = (chave ? chave : s.start)->addComponent<TradeOrRemoveCount>();
  takeOver->painel = takeOver->gameObject().addComponent<CanvasGroup>();
  // This field belongs to the take-over and is separate from the similarly spelled
  // con->codRecuepracao.
  takeOver->codRecuperacao = kit::input(app, "codRecuperacao", &takeOver->gameObject());
  takeOver->info = s.info;
  kit::button(app, "btn_recuperarAcc", &takeOver->gameObject(), takeOver, &TradeOrRemoveCount::recuperarAcc);

  GameObject* generator = kit::panel(app, "geradorCodigo", s.menu, false);
  kit::opener(app, "btn_abrirGerador", s.menu, generator);
  auto* codes = generator->addComponent<geradorCodigo>();
  codes->resultado = kit::input(app, "resultado", generator);
  codes->quantidade = kit::input(app, "quantidade", generator);
  auto* make = kit::button(app, "btn_gerar", generator);
  Ref<geradorCodigo> ref(codes);
  // gerarCodigo needs an argument, so the press is wired by hand and passes 0.
  make->onClick.addListener([ref] {
    if (auto* g = ref.get()) g->gerarCodigo(0);
  });
}

}  // namespace tarrow
