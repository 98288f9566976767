#pragma once
// The authored prize data of the menu: the cooldown chest's prize table, the wheel's pieces
// and the item slots that gifts and reward codes hand out, read once per App from
// assets/economy/ ("assets.dir"). A bad entry is logged (file and entry) and left out.
#include <string>
#include <vector>

#include "economy/r_type.h"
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

struct RewardTables {
  std::vector<reward_ItemBau> chest;
  std::vector<WheelPrize> wheel;
  std::vector<ItemSlot> uniqueSkins;     ///< reward code 3 gives the first
  std::vector<ItemSlot> legendarySkins;  ///< the channel gift gives the second
  std::vector<ItemSlot> accessories;     ///< reward code 8 gives the one with id 2
  std::vector<std::string> skinMaterials;  ///< material name by skin id

  RewardTables() = default;
  explicit RewardTables(App& app);

  /// The slot at the index; an empty slot (id "") past the end.
  static ItemSlot at(const std::vector<ItemSlot>& slots, size_t index) {
    return index < slots.size() ? slots[index] : ItemSlot{};
  }
};

}  // namespace tarrow
