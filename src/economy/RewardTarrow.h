#pragma once
// The reward presentation: every prize of the game (chest, wheel, codes, gifts) is granted
// into the profile and shown through this panel, then saved through the menu hub's `attbd`.
// Items are owned-item lists ("_3_12"); an item already owned is not granted again.
#include <string>

#include "economy/r_type.h"
#include "platform/engine/Component.h"

namespace tarrow {

class Button;
class CanvasGroup;
class EventConfig;
class Image;
class Network_BasePlayer;
class Text;

class RewardTarrow : public Component {
 public:
  r_type type = r_type::coin;
  std::string Amount;  ///< decimal text; empty or 0 for items
  int unitid = 0;      ///< item id of the prize
  int effect = 0;      ///< effect id granted by `Efeitos`

  Ref<Text> amount, tittle;
  Ref<Image> icon;
  std::string icon_coin = "icon_coin", icon_exp = "icon_exp", icon_gema = "icon_gem",
              icon_roomCustom = "icon_roomCustom";
  Ref<CanvasGroup> canvas;  ///< the panel
  Ref<Button> btn_receber;
  Ref<EventConfig> eventConfig;
  Ref<Network_BasePlayer> player;

  /// Coins, gems and experience.
  void Refresh(const std::string& valor, r_type rtype, bool active);
  /// Any prize; `id` is the decimal item id, `iconsp` the item's picture.
  void Refresh(const std::string& valor, r_type rtype, bool active, const std::string& id, const std::string& iconsp);
  /// Grants the prize last refreshed.
  void Receber();
  /// Makes the receive button usable.
  void receber();
  void Efeitos();
  void EquiparPersonagem();
  void fechar();

 private:
  void present(const std::string& valor, r_type rtype, bool active, const std::string& iconsp);
  /// Appends the id unless owned; true when appended.
  bool grantItem(std::string& list, int id, bool emptyMeansZero);
  void save();
  void refreshHeader();
};

}  // namespace tarrow
