/*
 * Dresses a character by changing its mesh's material and by switching accessory objects on and
 * off. The plain setters apply a choice and store it, and Start replays the stored values through
 * those same setters. The network setters apply without storing and set networkControlled_, which
 * makes a later Start leave the outfit alone.
 */
#include "economy/Skins.h"

#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/engine/Renderer.h"

namespace tarrow {

namespace {
constexpr const char* kSkin = "skinsave";
constexpr const char* kHead = "skinsavehead";
constexpr const char* kHand = "skinsavehand";
constexpr const char* kSchould = "skinsaveschould";
}  // namespace

void Skins::Start() {
  // Keeps this device's own saved outfit off a character that was dressed over the network before
  // its Start ran.
  if (networkControlled_) return;
  auto& settings = app().settings();
  if (settings.hasKey(kSkin)) colocarSkin(settings.getInt(kSkin));
  if (settings.hasKey(kHead)) activeHead(settings.getInt(kHead));
  if (settings.hasKey(kHand)) activeHand(settings.getInt(kHand));
  if (settings.hasKey(kSchould)) activeSchould(settings.getInt(kSchould));
  if (lobby) animattionLobby();
}

// Looked up on each use, so a replaced character or mesh is picked up; callers must handle null.
Renderer* Skins::mesh() const {
  GameObject* character = personagem.get();
  return character ? character->getComponentInChildren<Renderer>(true) : nullptr;
}

void Skins::applySkin(int id) {
  // Recorded before the checks, so currentSkin holds the requested id even when there is no mesh
  // or no such material.
  currentSkin = id;
  Renderer* renderer = mesh();
  if (!renderer) return;
  if (id < 0 || id >= static_cast<int>(materias.size())) {
    app().log().warningf("no skin material {}; the character keeps '{}'", id, renderer->material().name);
    return;
  }
  // The colour goes with the name: the window draws a skin in it.
  renderer->material().name = materias[id].name;
  renderer->material().color = materias[id].color;
}

// Activates the object at the index and deactivates the rest, which keeps at most one accessory
// visible per category. With three entries, id 1 shows the second; -1 matches none and hides them
// all. Entries without an object are skipped.
void Skins::showOnly(std::vector<acessorios>& category, int id) {
  for (size_t i = 0; i < category.size(); ++i)
    if (auto* o = category[i].Objeto.get()) o->setActive(static_cast<int>(i) == id);
}

// Reads the objects' own active flags instead of a stored id, so it reflects whatever was last
// switched, locally or over the network.
int Skins::shown(const std::vector<acessorios>& category) {
  for (size_t i = 0; i < category.size(); ++i)
    if (auto* o = category[i].Objeto.get(); o && o->activeSelf()) return static_cast<int>(i);
  return -1;
}

std::string Skins::shownMaterial() const {
  Renderer* renderer = mesh();
  return renderer ? renderer->material().name : std::string();
}

void Skins::colocarSkin(int id) {
  applySkin(id);
  app().settings().setInt(kSkin, id);
}

void Skins::activeHead(int id) {
  // A negative id is neither shown nor stored here, unlike hand and shoulder, where -1 means bare.
  if (id < 0) return;  // the head always wears one
  showOnly(Acessorios.Head, id);
  app().settings().setInt(kHead, id);
}

void Skins::activeHand(int id) {
  showOnly(Acessorios.Hand, id);
  app().settings().setInt(kHand, id);
}

void Skins::activeSchould(int id) {
  showOnly(Acessorios.Schould, id);
  app().settings().setInt(kSchould, id);
}

void Skins::desactiveIntem() {
  showOnly(Acessorios.Hand, -1);
  showOnly(Acessorios.Schould, -1);
  // Storing -1 rather than leaving the old ids makes the next Start hide both categories again.
  app().settings().setInt(kHand, -1);
  app().settings().setInt(kSchould, -1);
}

void Skins::colocarSkinNetwork(int id) {
  // Set before applying, and never cleared in this class, so one network call is enough to mark
  // the character.
  networkControlled_ = true;
  applySkin(id);
}

void Skins::activeHeadNetwork(int id) {
  networkControlled_ = true;
  showOnly(Acessorios.Head, id);
}

void Skins::activeHandNetwork(int id) {
  networkControlled_ = true;
  showOnly(Acessorios.Hand, id);
}

void Skins::activeSchouldNetwork(int id) {
  networkControlled_ = true;
  showOnly(Acessorios.Schould, id);
}

void Skins::animattionLobby() {
  auto& settings = app().settings();
  // A missing key means no dance; it is tested separately because 0 is itself the value that
  // allows it.
  if (!settings.hasKey("Anim_Emoji") || settings.getInt("Anim_Emoji") != 0) return;
  if (auto* anim = player_in_lobby.get()) anim->setTrigger(app().random().range(0, 2) == 1 ? "Dance" : "Dance2");
}

}  // namespace tarrow
