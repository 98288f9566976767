// Account panels of the menu: linking an e-mail, recovering an account by e-mail on a new
// device, taking an account over by its code, and the developer code generator.
#include "platform/ui/CanvasGroup.h"
#include "profile/Conexao.h"
#include "profile/TradeOrRemoveCount.h"
#include "profile/geradorCodigo.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow {

void addAccountPanels(LobyScene& s) {
  App& app = s.app;
  Conexao* con = s.conexao;

  kit::openedPanel(app, "Canvas/Menu/VincularEmail", "Canvas/Menu/btn_abrirVincular");
  con->vincularEmail = kit::widget<InputField>(app, "Canvas/Menu/VincularEmail/vincularEmail");
  kit::onClick(kit::widget<Button>(app, "Canvas/Menu/VincularEmail/btn_vincular"), con, &Conexao::vincularContadeEmail);

  kit::openedPanel(app, "Canvas/Start/Recuperacao", "Canvas/Start/btn_abrirRecuperacao");
  con->EmailRecuepracao = kit::widget<InputField>(app, "Canvas/Start/Recuperacao/EmailRecuepracao");
  con->codRecuepracao = kit::widget<InputField>(app, "Canvas/Start/Recuperacao/codRecuepracao");
  con->btn_codigoRecup = kit::onClick(kit::widget<Button>(app, "Canvas/Start/Recuperacao/btn_codigoRecup"), con,
                                      &Conexao::EnviarCOdRecuperacao);
  con->btn_recuperacao =
      kit::onClick(kit::widget<Button>(app, "Canvas/Start/Recuperacao/btn_recuperacao"), con, &Conexao::recuperaracc);
  con->btn_acesso = con->btn_recuperacao;

  // Back to the start screen (hidden while the menu shows), where another account comes in.
  Button* otherAccount = kit::widget<Button>(app, "Canvas/Menu/btn_trocarConta");
  kit::shows(otherAccount, s.menu, false);
  kit::shows(otherAccount, s.start);

  // The take-over panel is the account-code panel of the start screen.
  GameObject* chave = kit::object(app, "Canvas/Start/canvas_chave");
  auto* takeOver = chave->addComponent<TradeOrRemoveCount>();
  takeOver->painel = chave->addComponent<CanvasGroup>();
  takeOver->codRecuperacao = kit::widget<InputField>(app, "Canvas/Start/canvas_chave/codRecuperacao");
  takeOver->info = s.info;
  kit::onClick(kit::widget<Button>(app, "Canvas/Start/canvas_chave/btn_recuperarAcc"), takeOver,
               &TradeOrRemoveCount::recuperarAcc);

  GameObject* generator = kit::openedPanel(app, "Canvas/Menu/geradorCodigo", "Canvas/Menu/btn_abrirGerador");
  auto* codes = generator->addComponent<geradorCodigo>();
  codes->resultado = kit::widget<InputField>(app, "Canvas/Menu/geradorCodigo/resultado");
  codes->quantidade = kit::widget<InputField>(app, "Canvas/Menu/geradorCodigo/quantidade");
  kit::widget<Button>(app, "Canvas/Menu/geradorCodigo/btn_gerar")->onClick.addListener([ref = Ref<geradorCodigo>(codes)] {
    if (auto* g = ref.get()) g->gerarCodigo(0);
  });
}

}  // namespace tarrow
