#pragma once
// The shop: chests that draw a skin, accessory or emote, coin packs for gems, room cards, the
// ninja animation and the nickname card, and the catalogue pages whose slots are locked or
// unlocked from the owned-item lists. Every purchase reloads the profile first and acts only
// on success, so the balance checked is the server's; prizes go through the reward
// presentation, which saves. The prices on the buttons are settings; the fixed ones are here.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/Color.h"
#include "profile/cartaoNickInfo.h"

namespace tarrow {

class Button;
class CnCCEvents;
class InfomartiveMSG;
class InputField;
class Network_BasePlayer;
class RewardTarrow;
class Text;
class ativarItemLoja;
class teste;

class Loja : public Component {
 public:
  static constexpr int kCommonChestCoins = 5000;
  static constexpr int kRareChestGems = 450;
  static constexpr int kLegendaryChestGems = 1000;
  static constexpr int kRoomCardCoins = 1000;  ///< per card
  static constexpr int kMostRoomCards = 99;    ///< per purchase

  // The catalogue pages and the skin chests' pools.
  std::vector<Ref<ativarItemLoja>> skins, acessorios, avatars, emojis, efeitos;
  std::vector<Ref<ativarItemLoja>> Comun, Raro, Lendario;
  std::string icon_ativo = "icon_cadeado_aberto", icon_inativo = "icon_cadeado";
  Ref<InputField> qtdRoom;
  Ref<Text> countCardRoom;
  Ref<Button> animeNinja;

  Ref<tarrow::teste> teste;
  Ref<Network_BasePlayer> player;
  Ref<RewardTarrow> Reward;
  Ref<InfomartiveMSG> Msg;
  Ref<CnCCEvents> hub;         ///< the lobby hub: its player-information event refreshes the card counter
  Ref<GameObject> tradeNickPanel;
  std::string icon_roomCard = "icon_roomCustom";

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  /// Shows the shop screen with every page refreshed from the owned-item lists.
  void Abrir();
  void AbrirLoja();
  void AbrirLojaEmoji();
  void AbrirLojaEfeitos();

  /// "comun", "rara" or "lendaria".
  void bauSkins(const std::string& type);
  /// The price in gems, as decimal text.
  void bauAcessorios(const std::string& type);
  void bauEmoji(const std::string& type);
  /// "<gems>@<coins received>".
  void bauMoedas(const std::string& value);
  void BuyRoomCustom();
  void removeRoom();
  void updRoom();
  void BuyAnimNinja(int valor);
  void updNinja();
  void BuyTradeNick(int valor);
  void useAnime(int anime);

  /// The emote page as the shop and the match's emote panel open it: emote 0 and every owned
  /// emote unlocked (an empty list reads as "0"), the others locked.
  static void openEmotePage(App& app, const std::vector<Ref<ativarItemLoja>>& page, const std::string& icon_ativo,
                            const std::string& icon_inativo);

 private:
  /// The gem chests: draws an index in [first, page size) and grants it.
  void gemChest(const std::string& price, int first, bool emote);
  /// The backend's answer to a nickname-card purchase: its balances, and the rename panel once sold.
  void nicknameCardAnswer(const cartaoNickInfo& answer);
  /// Deducts the gems or shows the not-enough-gems message; false when refused.
  bool payGems(int price);
  void notEnough(const char* what);
  void notice(const std::string& title, const std::string& text, const Color& colour, float seconds);
  void refreshHeader();
  void showCardCount();
  int infoListener_ = 0;
};

}  // namespace tarrow
