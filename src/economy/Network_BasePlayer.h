#pragma once
// The menu-side player: settles the last match's result when the menu opens, credits coins,
// gems and experience (levelling up with a gift), spends room cards, refreshes the menu
// header from the profile, saves the profile to the backend and runs the small menu actions
// that grant or spend (one-time gifts, emoji preview, wheel spin, nickname change).
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "profile/brindeInfo.h"

namespace tarrow {

class Button;
class Conexao;
class CnCCEvents;
class EventConfig;
class Image;
class InputField;
class LevelUp;
class LobbyMainPanel;
class RewardTarrow;
class Roleta;
class Slider;
class Text;
class teste;

class Network_BasePlayer : public Component {
 public:
  // Tuning of the credits and the quit penalty.
  static constexpr int kMaxLevel = 99;
  static constexpr int kMostCoinsPerCredit = 16999;  ///< a larger single credit marks the account
  static constexpr int kMostGemsPerCredit = 6999;
  static constexpr double kSaveCooldownSeconds = 1.0;
  static constexpr int kQuitPenalty = 3;  ///< trophies lost for leaving a ranked match early

  // The header (UI_Config).
  Ref<Text> TXT_Nick, TXT_Level, TXT_Exp, TXT_Gemas, TXT_Coins, TXT_CardRoom;
  Ref<Image> verificado;
  Ref<Slider> Slider_exp;
  std::vector<Ref<Text>> versiontxt;  ///< the first shows "v:" and the app version

  // The nickname change.
  Ref<InputField> InputNewNick;  ///< the typed new nickname
  Ref<Button> btn_tradeNick;
  bool tradnick = false;         ///< a nickname change is in progress or done

  // The emoji preview bubble.
  Ref<GameObject> emojiBalao;    ///< the bubble
  Ref<Image> emojiImage;
  Ref<Text> emojiText;
  Ref<GameObject> btn_emoji;     ///< hidden while the bubble shows
  std::vector<std::string> emojis, emojiNames;  ///< pictures and captions by index

  Ref<GameObject> admananger;  ///< the advertising manager object

  bool coldownAttBD = false;  ///< a credit saved less than a second ago
  bool quit = false, returnFocus = false;

  Ref<Roleta> spin;
  Ref<RewardTarrow> reward;
  Ref<LevelUp> levelUp;
  Ref<EventConfig> eventconfig;
  Ref<CnCCEvents> eventPainel;
  Ref<LobbyMainPanel> lobby;
  Ref<Conexao> con;
  Ref<tarrow::teste> teste;

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Adds experience, passes every level it reaches (each with its gift) and saves once.
  void UpdateExp(int valor);
  /// Credits the gift of the level just reached and shows the level-up panel.
  void updateLevel();
  /// Credits coins from an outside grant; an implausible amount zeroes the coins.
  void UpdateCoinsOnline(int valor);
  void UpdateGemasOnline(int valor);
  /// Saves the profile, after passing any level its experience has reached.
  void atualizarBD();
  void refesh() { atualizarBD(); }
  void Eventconfig_attbd() { atualizarBD(); }
  void atualizarINFO();
  /// A private room was created: reloads the profile and spends one card if that worked.
  void EventPainel_upd_room(int room);
  void UpdateTrofeus();
  void RemoveTrofeus();
  void OpenUrlReceiveCoin();
  void darSKin();
  void getSKIN();
  void rodar();
  /// While connected to the realtime service, hands the new avatar to the lobby.
  void alterarAvatar(int id);
  void selectEmoji(int i);
  void disableEmoji();
  void openADMananger();
  void returnFocusOn();
  void tradeNickName();
  void returnNickname();

  struct LevelGift {
    int coins = 0;
    int gems = 0;
  };
  static LevelGift levelGift(int level);

 private:
  /// Settles "finishGameMod" on the loaded profile (see Start).
  void settleMatch();
  /// A qualification race's result ("finish", "newexp", "newtrofeu"), credited as written.
  void settleQualification();
  bool settlementPending_ = false;  ///< a result waits for the first profile load
  void applyQuitPenalty();
  /// Adds to the trophy text, or logs and leaves it when it is not a decimal number.
  void addTrofeus(int delta);
  void saveWithCooldown();
  Routine takeLinkGift(Completion<std::optional<brindeInfo>> asked);
  /// Marks the link gift taken on this device (its attack button shows) and pays it if due.
  void linkGiftTaken(bool pay);
  /// Turns experience of 100 or more into levels (and their gifts); at the top level it wraps.
  void settleLevels();
  void Eventconfig_updateCoins(int valor);
  void Eventconfig_updateGemas(int valor);
  void Eventconfig_updateExp(int valor);
};

}  // namespace tarrow
