#include "scenes/CourseButtons.h"

#include <functional>

#include "match/AsteroidsGameManager.h"
#include "match/Player_NetConfig.h"
#include "match/Scene_NetConfig.h"
#include "match/sceneconfigNetwork.h"
#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "scenes/TouchControls.h"

namespace tarrow {
namespace {

/// The object at "Root/child/..." among the course's objects, active or not (result panels
/// start hidden).
GameObject* at(const std::vector<GameObject*>& roots, const std::string& path) {
  // "Canvas/Canvas_Win/btn_continuar" splits into the root name "Canvas" and the rest,
  // "Canvas_Win/btn_continuar". Without a slash, substr(0, npos) keeps the whole path as the root
  // name.
  auto slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (GameObject* root : roots) {
    if (root->name() != head) continue;
    if (slash == std::string::npos) return root;
    // A miss does not end the search: another root of the same name may still hold the child.
    if (GameObject* hit = root->find(path.substr(slash + 1))) return hit;
  }
  return nullptr;
}

template <class T>
T* controller(const std::vector<GameObject*>& roots) {
  for (GameObject* root : roots)
    if (T* c = root->getComponentInChildren<T>(true)) return c;
  return nullptr;
}

/// Where a course keeps its on-screen touch controls.
constexpr const char* kTouchControlsPath = "Canvas/Mobile_controller";

struct Binding {
  const char* path;
  std::function<void()> press;
};

}  // namespace

std::vector<std::string> wireCourseButtons(App&, const std::vector<GameObject*>& roots) {
  std::vector<Binding> bindings;
  // The controller is read at each press: the local player it hands on to exists only later.
  if (Scene_NetConfig* found = controller<Scene_NetConfig>(roots)) {
    Ref<Scene_NetConfig> scene(found);
    bindings.push_back({"Canvas/btn_sair", [scene] { if (auto* s = scene.get()) s->sair(); }});
    bindings.push_back({"Canvas/btn_voltar", [scene] { if (auto* s = scene.get()) s->VoltarAoLoby(); }});
    bindings.push_back({"Canvas/btn_proximoJogador", [scene] { if (auto* s = scene.get()) s->viewNextPlayer(); }});
    // Either result card is left by its own "Continuar".
    for (const char* path : {"Canvas/Canvas_Win/btn_continuar", "Canvas/Canvas_Loser/btn_continuar"})
      bindings.push_back({path, [scene] {
                            if (auto* s = scene.get())
                              if (auto* p = s->player.get()) p->desactiveCanvas_Finish();
                          }});
  }
  if (sceneconfigNetwork* found = controller<sceneconfigNetwork>(roots)) {
    Ref<sceneconfigNetwork> scene(found);
    bindings.push_back({"Canvas/btn_sair", [scene] { if (auto* s = scene.get()) s->SairPartida(); }});
    bindings.push_back({"Canvas/btn_proximoJogador", [scene] { if (auto* s = scene.get()) s->ProximoJogador(); }});
  }
  if (AsteroidsGameManager* found = controller<AsteroidsGameManager>(roots)) {
    Ref<AsteroidsGameManager> manager(found);
    bindings.push_back({"Canvas/Config_menu/btn_salvar", [manager] { if (auto* m = manager.get()) m->Save_menuConfig(); }});
    // The manager keeps the menu's choices; opening and closing it is the screen's own.
    Ref<GameObject> menu(found->Config_menu.get());
    bindings.push_back({"Canvas/btn_config", [menu] { if (auto* m = menu.get()) m->setActive(true); }});
    bindings.push_back({"Canvas/Config_menu/btn_fechar", [menu] { if (auto* m = menu.get()) m->setActive(false); }});
    // Moving the slider or picking a quality stores it at once; saving also closes the pick.
    if (auto* s = found->sensytive_cam.get())
      s->onValueChanged.addListener([manager](float) { if (auto* m = manager.get()) m->sensitivity_cam(); });
    if (auto* q = found->qualityOption.get())
      q->onValueChanged.addListener([manager](int) { if (auto* m = manager.get()) m->Quality(); });
  }

  std::vector<std::string> missing;
  for (const std::string& name : layOutTouchControls(at(roots, kTouchControlsPath)))
    missing.push_back(std::string(kTouchControlsPath) + "/" + name);
  for (auto& b : bindings) {
    GameObject* o = at(roots, b.path);
    Button* button = o ? o->getComponent<Button>() : nullptr;
    if (!button) {
      missing.push_back(b.path);
      continue;
    }
    button->onClick.addListener(b.press);
  }
  return missing;
}

}  // namespace tarrow
