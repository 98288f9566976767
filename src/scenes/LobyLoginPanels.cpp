// Registration and login: the nickname panel, the first-connection panel and the play button.
#include <nlohmann/json.hpp>

#include "profile/Conexao.h"
#include "profile/FirstLogin.h"
#include "profile/teste.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "economy/Network_BasePlayer.h"
#include "ui/CnCCEvents.h"
#include "ui/EventConfig.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow {

namespace {
// Reads a setting that holds a JSON array of strings. Parsing runs with exceptions off, so
// malformed text gives a discarded value that fails is_array and the result is an empty list, just
// as for an absent setting. Items that are not strings are skipped: ["abc", 5, "xyz"] yields "abc"
// and "xyz".
std::vector<std::string> forbiddenNicknameParts(const Config& config) {
  std::vector<std::string> parts;
  auto list = nlohmann::json::parse(config.get("menu.nickname.forbidden", "[]"), nullptr, false);
  if (list.is_array())
    for (auto& item : list)
      if (item.is_string()) parts.push_back(item.get<std::string>());
  return parts;
}
}  // namespace

// Runs before addHeaderPanel, so s.player is still null here and must not be used.
void addLoginPanels(LobyScene& s) {
  App& app = s.app;
  auto* first = app.createObject("FirstLogin")->addComponent<FirstLogin>();
  s.firstLogin = first;
  s.backend->firstLogin = first;
  first->con = s.conexao;
  first->info = s.info;
  first->Canvas_menu = s.menu;
  first->characterView = s.character;
  first->Carater = forbiddenNicknameParts(app.config());

  GameObject* login = kit::panel(app, "CanvasLogin", s.canvas, false);
  first->CanvasLogin = login;
  first->InputName = kit::input(app, "InputName", login, app.config().getInt("menu.nickname.maxLength", 12));
  first->btn_criar = kit::button(app, "btn_criar", login, first, &FirstLogin::account_create);

  GameObject* firstConnection = kit::panel(app, "FisrtConexao", s.canvas, false);
  first->FisrtConexao = firstConnection;
  first->Permisao = kit::panel(app, "Permisao", firstConnection, false);
  // Bound to the same login method as the play button below, so a reconnect repeats the normal
  // login path instead of having one of its own.
  first->reconectar = kit::button(app, "reconectar", firstConnection, first, &FirstLogin::login);

  Ref<FirstLogin> ref(first);
  s.playButton->onClick.addListener([ref] {
    if (auto* f = ref.get()) f->login();
  });
}

}  // namespace tarrow
