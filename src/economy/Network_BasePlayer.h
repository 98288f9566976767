#pragma once
// The menu-side player: refreshes the menu header from the profile, levels the player up
// as experience passes 100, saves the profile to the backend and starts a nickname change.
#include "platform/engine/Component.h"

namespace tarrow {

class Button;
class Conexao;
class CnCCEvents;
class EventConfig;
class Image;
class InputField;
class Slider;
class Text;
class teste;

class Network_BasePlayer : public Component {
 public:
  // The header (UI_Config).
  Ref<Text> TXT_Nick, TXT_Level, TXT_Exp, TXT_Gemas, TXT_Coins, TXT_CardRoom;
  Ref<Image> verificado;
  Ref<Slider> Slider_exp;

  // The nickname change.
  Ref<InputField> InputNewNick;  ///< the typed new nickname
  Ref<Button> btn_tradeNick;
  bool tradnick = false;         ///< a nickname change is in progress or done

  Ref<EventConfig> eventconfig;
  Ref<CnCCEvents> eventPainel;
  Ref<Conexao> con;
  Ref<tarrow::teste> teste;

  void UpdateExp(int valor);
  /// Credits the gift of the level just reached.
  void updateLevel();
  void atualizarBD();
  void atualizarINFO();
  void tradeNickName();
  void returnNickname();

  struct LevelGift {
    int coins = 0;
    int gems = 0;
  };
  static LevelGift levelGift(int level);
};

}  // namespace tarrow
