#include "scenes/OutfitKit.h"

#include "economy/RewardTables.h"
#include "economy/Skins.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneFile.h"

namespace tarrow {

namespace {

/// The accessories' shapes (assets/characters/accessories.json), read once per device: each
/// accessory id is a prefab "Accessory/<name>" of parts that follow the character's head, hand
/// or body as it moves.
struct AccessoryLooks {
  explicit AccessoryLooks(App& app) {
    std::filesystem::path file = app.assetsDir() / "characters" / "accessories.json";
    if (!loadSceneFile(app, file)) app.log().errorf("{}: accessories are worn without a shape", file.string());
  }
};

/// Puts the shape of an accessory under its object, at its authored place on the character.
void dressAccessory(App& app, GameObject* accessory, const std::string& name) {
  const PrefabFactory* make = app.prefabs().find("Accessory/" + name);
  if (!make) {
    app.log().warningf("accessory '{}' has no shape in assets/characters/accessories.json", name);
    return;
  }
  GameObject* look = (*make)(app);
  if (!look) return;
  look->transform().setParent(accessory, false);  // the parts' places are authored on the character
}

/// Puts the accessory's shape under it in the first frame it is worn, so a character carries
/// the parts of what it wears only (a match holds many characters, each with every accessory).
class AccessoryShape : public Component {
 public:
  std::string accessory;

 protected:
  void Update() override {
    dressAccessory(app(), &gameObject(), accessory);
    setEnabled(false);
  }
};

}  // namespace

Skins* addOutfit(App& app, GameObject* character, GameObject* model, GameObject* head, GameObject* hand,
                 GameObject* schould) {
  const auto& tables = app.shared<RewardTables>();
  auto* skins = character->addComponent<Skins>();
  skins->personagem = model;
  // The body: the window draws the "character" mesh as the figure standing on the model, in
  // the skin's colour. Only the model's own renderer counts: the match model also holds the hidden
  // dissolve copies, which must not take the skin.
  skins->materias = tables.skinMaterials;
  if (!model->getComponent<Renderer>()) {
    auto* body = model->addComponent<Renderer>();
    body->setMesh("character");
    if (!skins->materias.empty()) body->material() = skins->materias[0];  // the default skin until one is chosen
  }
  app.shared<AccessoryLooks>();
  for (const auto& item : tables.shop.acessorios) {
    const bool isHead = item.category == "head", isHand = item.category == "hand";
    if (!isHead && !isHand && item.category != "schould") {
      app.log().errorf("accessory '{}' has no category head, hand or schould; not on the character", item.name);
      continue;
    }
    auto& list = isHead ? skins->Acessorios.Head : isHand ? skins->Acessorios.Hand : skins->Acessorios.Schould;
    if (item.index < 0) continue;
    if (list.size() <= static_cast<size_t>(item.index)) list.resize(item.index + 1);
    GameObject* object = app.createObject(item.name, isHead ? head : isHand ? hand : schould);
    object->addComponent<AccessoryShape>()->accessory = item.name;
    object->setActive(false);
    list[item.index] = {item.name, object};
  }
  return skins;
}

std::string emotePrefab(int id) { return "Emote_" + std::to_string(id); }

void registerEmotePrefabs(App& app) {
  const auto& emotes = app.shared<RewardTables>().shop.emojis;
  for (size_t i = 0; i < emotes.size(); ++i) {
    std::string icon = emotes[i].icon;
    app.prefabs().add(emotePrefab(static_cast<int>(i)), [icon, i](App& a) {
      GameObject* root = a.createObject(emotePrefab(static_cast<int>(i)));
      a.createObject(icon, root);
      auto* bubbles = root->addComponent<ParticleSystem>();
      bubbles->preset = "EmoteBubble";
      bubbles->playOnAwake = true;
      return root;
    });
  }
}

}  // namespace tarrow
