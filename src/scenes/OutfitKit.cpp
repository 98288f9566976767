#include "scenes/OutfitKit.h"

#include "economy/RewardTables.h"
#include "economy/Skins.h"
#include "platform/engine/Renderer.h"

namespace tarrow {

Skins* addOutfit(App& app, GameObject* character, GameObject* model, GameObject* head, GameObject* hand,
                 GameObject* schould) {
  const auto& tables = app.shared<RewardTables>();
  auto* skins = character->addComponent<Skins>();
  skins->personagem = model;
  // The stand-in body: the window draws the "character" mesh standing on the model, in the
  // skin's colour. Only the model's own renderer counts: the match model also holds the hidden
  // dissolve copies, which must not take the skin.
  skins->materias = tables.skinMaterials;
  if (!model->getComponent<Renderer>()) {
    auto* body = model->addComponent<Renderer>();
    body->setMesh("character");
    if (!skins->materias.empty()) body->material() = skins->materias[0];  // the default skin until one is chosen
  }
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
      return root;
    });
  }
}

}  // namespace tarrow
