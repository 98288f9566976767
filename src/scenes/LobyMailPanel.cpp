// The mailbox screen, its message view and its button.
#include "profile/Conexao.h"
#include "profile/correio.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"

namespace tarrow {

// Connects the mailbox list and the separate message view to one correio component. The component
// sits on its own object, so hiding either screen leaves it active.
void addMailPanel(LobyScene& s) {
  App& app = s.app;
  auto* box = app.createObject("correio")->addComponent<correio>();
  box->canvas_correio = kit::object(app, "Canvas/canvas_correio");
  box->con = s.conexao;
  box->content_correio = kit::object(app, "Canvas/canvas_correio/content_correio");
  // The false makes the press hide the screen; the message view's close button works the same way
  // on its own panel.
  kit::shows(kit::widget<Button>(app, "Canvas/canvas_correio/btn_fechar"), box->canvas_correio.get(), false);
  GameObject* view = kit::object(app, "Canvas/canvas_msg");
  box->canvas_msg = view;
  box->titulo = kit::widget<Text>(app, "Canvas/canvas_msg/titulo");
  box->remetente = kit::widget<Text>(app, "Canvas/canvas_msg/remetente");
  box->msg = kit::widget<Text>(app, "Canvas/canvas_msg/msg");
  kit::shows(kit::widget<Button>(app, "Canvas/canvas_msg/btn_fechar"), view, false);
  // Opening goes through correio::open and not a plain show, so the component takes part in each
  // opening.
  kit::onClick(kit::widget<Button>(app, "Canvas/Menu/btn_correio"), box, &correio::open);
}

}  // namespace tarrow
