// Registration and login: the nickname panel, the first-connection panel and the play button.
#include <nlohmann/json.hpp>

#include "profile/Conexao.h"
#include "profile/FirstLogin.h"
#include "profile/teste.h"
#include "scenes/LobyScene.h"
#include "scenes/SceneKit.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow {

namespace {
// The setting is a JSON array stored as text. Malformed text or another kind of value gives an
// empty list instead of an exception, and entries that are not texts are skipped: ["abc", 5] gives
// one part.
std::vector<std::string> forbiddenNicknameParts(const Config& config) {
  std::vector<std::string> parts;
  auto list = nlohmann::json::parse(config.get("menu.nickname.forbidden", "[]"), nullptr, false);
  if (list.is_array())
    for (auto& item : list)
      if (item.is_string()) parts.push_back(item.get<std::string>());
  return parts;
}
}  // namespace

// Expects s.backend and s.playButton to exist, along with the other scene members it passes on.
// The new component is published through s.firstLogin and s.backend, so later steps can reach it.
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

  first->CanvasLogin = kit::object(app, "Canvas/CanvasLogin");
  first->InputName = kit::widget<InputField>(app, "Canvas/CanvasLogin/InputName");
  first->InputName->setCharacterLimit(app.config().getInt("menu.nickname.maxLength", 12));
  first->btn_criar = kit::onClick(kit::widget<Button>(app, "Canvas/CanvasLogin/btn_criar"), first, &FirstLogin::account_create);

  first->FisrtConexao = kit::object(app, "Canvas/FisrtConexao");
  first->Permisao = kit::object(app, "Canvas/FisrtConexao/Permisao");
  // Reconnecting runs the same login method as the play button below, so a retry takes the same
  // path as the first attempt.
  first->reconectar = kit::onClick(kit::widget<Button>(app, "Canvas/FisrtConexao/reconectar"), first, &FirstLogin::login);

  kit::onClick(s.playButton, first, &FirstLogin::login);
}

}  // namespace tarrow
