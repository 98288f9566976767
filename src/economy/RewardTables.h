#pragma once
// The authored prize data of the menu: the cooldown chest's prize table, the wheel's pieces
// the item slots that gifts and reward codes hand out and the shop's catalogue, read once per App from
// assets/economy/ ("assets.dir"). A bad entry is logged (file and entry) and left out.
#include <string>
#include <vector>

#include "economy/r_type.h"
#include "platform/engine/Renderer.h"
#include "platform/ui/SpinWheel.h"

namespace tarrow {

class App;

/// One prize of the cooldown chest.
struct reward_ItemBau {
  std::string name;
  std::string unitid;  ///< decimal item id
  std::string icon;
  int amount = 0;
  float chance = 0;    ///< a whole percentage 0–100, used as a cumulative threshold
  r_type type = r_type::coin;
};

/// One wheel piece: the widget's part and the game's prize type and item id.
struct WheelPrize {
  SpinWheelPiece piece;
  r_type type = r_type::coin;
  std::string unitid;
};

/// An item offered by a gift: its decimal id and its picture.
struct ItemSlot {
  std::string id;
  std::string icon;
};

/// One slot of a shop catalogue page; the slot's index is the item's id in the owned-item list.
struct ShopItem {
  std::string name;
  std::string icon;
  std::string category;  ///< accessories: "head", "hand" or "schould"
  int index = 0;         ///< accessories: the item's index in its category on the character
};

/// The shop's catalogue pages and the skin chests' pools (skin ids).
struct ShopCatalogue {
  std::vector<ShopItem> skins, acessorios, avatars, emojis, efeitos;
  std::vector<int> Comun, Raro, Lendario;
};

struct RewardTables {
  std::vector<reward_ItemBau> chest;
  std::vector<WheelPrize> wheel;
  std::vector<ItemSlot> uniqueSkins;     ///< reward code 3 gives the first
  std::vector<ItemSlot> legendarySkins;  ///< the channel gift gives the second
  std::vector<ItemSlot> accessories;     ///< reward code 8 gives the one with id 2
  /// The skin material by skin id: its name and the colour the window draws it in.
  std::vector<Material> skinMaterials;
  /// The colour of a skin material authored without one (the player's first colour).
  static constexpr Color kSkinColour{1.0f, 0.45f, 0.1f, 1.0f};
  ShopCatalogue shop;

  RewardTables() = default;
  explicit RewardTables(App& app);

  /// The slot at the index; an empty slot (id "") past the end.
  static ItemSlot at(const std::vector<ItemSlot>& slots, size_t index) {
    return index < slots.size() ? slots[index] : ItemSlot{};
  }
};

}  // namespace tarrow
