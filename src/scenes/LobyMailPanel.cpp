// The mailbox screen, its message view and its button.
#include "profile/Conexao.h"
#include "profile/correio.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "economy/Network_BasePlayer.h"
#include "ui/CnCCEvents.h"
#include "ui/EventConfig.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow {

// The correio component sits on an object of its own, so hiding either panel does not deactivate
// it. The menu button goes through correio::open rather than a plain opener, which leaves the
// component in charge of showing the screen.
void addMailPanel(LobyScene& s) {
  App& app = s.app;
  GameObject* screen = kit::panel(app, "canvas_correio", s.canvas, false);
  auto* box = app.createObject("correio")->addComponent<correio>();
  box->canvas_correio = screen;
  box->con = s.conexao;
  box->content_correio = kit::panel(app, "content_correio", screen);
  // A sibling of the mailbox screen created after it, so an open message is drawn over the list.
  GameObject* view = kit::panel(app, "canvas_msg", s.canvas, false);
  box->canvas_msg = view;
  box->titulo = kit::text(app, "titulo", view);
  box->remetente = kit::text(app, "remetente", view);
  box->msg = kit::text(app, "msg", view);
  kit::button(app, "btn_correio", s.menu, box, &correio::open);
}

}  // namespace tarrow
