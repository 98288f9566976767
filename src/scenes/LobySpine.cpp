// The spine of the menu scene: hubs, the account controller with its backend client, the
// notification area and the screens every area hangs its panels on.
#include "economy/avatar.h"
#include "profile/Conexao.h"
#include "profile/teste.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "ui/CnCCEvents.h"
#include "ui/EventConfig.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow {

namespace {
constexpr int kAvatarPictures = 16;
}

void addLobySpine(LobyScene& s) {
  App& app = s.app;
  s.hub = app.createObject("CnCCEvents")->addComponent<CnCCEvents>();
  s.eventConfig = app.createObject("EventConfig")->addComponent<EventConfig>();

  s.canvas = kit::object(app, "Canvas");
  s.start = kit::object(app, "Canvas/Start");
  s.menu = kit::object(app, "Canvas/Menu");
  s.lobby = kit::object(app, "Canvas/Lobby");
  s.notices = kit::object(app, "Canvas/Notices");
  // The character preview stands in the middle of the menu's view; the outfit gives it its body.
  s.character = kit::panel(app, "Character", nullptr, false);

  GameObject* controller = app.createObject("Conexao");
  s.conexao = controller->addComponent<Conexao>();
  s.backend = controller->addComponent<teste>();
  s.conexao->content = s.notices;
  s.backend->con = s.conexao;
  s.backend->canvas_error = kit::object(app, "Canvas/canvas_error");
  kit::onClick(kit::widget<Button>(app, "Canvas/canvas_error/btn_sair"), s.backend, &teste::fechar);

  s.avatars = app.createObject("Avatar")->addComponent<avatar>();
  for (int i = 0; i < kAvatarPictures; ++i) s.avatars->avatares.push_back("avatar_" + std::to_string(i));
  s.conexao->avatar = s.avatars;

  s.info = app.createObject("InfomartiveMSG", s.canvas)->addComponent<InfomartiveMSG>();
  s.info->eventmananger = s.hub;
  s.info->content = s.notices;
  s.info->icons = {"", "icon_coin", "icon_gem"};
}

}  // namespace tarrow
