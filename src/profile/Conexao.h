#pragma once
// The menu's account controller: applies a loaded profile (and stops a suspended account),
// links an e-mail, requests and uses a recovery code, changes the nickname, builds the
// ranking screen, opens links, and shows the account and backend notices.
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/ui/Color.h"
#include "platform/web/WebResponse.h"
#include "profile/Rank.h"

namespace tarrow {

class Button;
class CanvasGroup;
class CnCCEvents;
class LobbyMainPanel;
class InputField;
class Network_BasePlayer;
class Text;
class avatar;
class teste;
struct PlayerInfo;

class Conexao : public Component {
 public:
  // Notices.
  std::string msgTemplate = "MsgSystem";  ///< prefab of the pop-up
  Ref<GameObject> content;                ///< where its pop-ups stack

  // Ranking.
  Rank rank;
  Ref<teste> rankTeste;  ///< whose answers the ranking shows; the teste beside it when unset
  Ref<GameObject> canvas_rank;
  Ref<tarrow::avatar> avatar;

  // Accounts.
  Ref<InputField> EmailRecuepracao;  ///< e-mail of the recovery panel
  Ref<InputField> codRecuepracao;    ///< code of the recovery panel
  Ref<Button> btn_recuperacao, btn_codigoRecup;
  Ref<InputField> vincularEmail;     ///< e-mail of the link panel
  Ref<Button> btn_acesso;
  Ref<CanvasGroup> canvas_tradeNick;  ///< the nickname-change panel
  Ref<Network_BasePlayer> player;

  // The blocking notice panels (suspension, maintenance, out-of-date app).
  Ref<GameObject> desatualizado_manutenção;
  Ref<Text> desatualizado_manutenção_txt;
  Ref<GameObject> Canal_Manutenção;
  Ref<Text> link_manutencao;  ///< its Button opens the link

  // Friends: a nickname added on the lobby's friend panel is confirmed back to the lobby.
  Ref<CnCCEvents> eventsmng;
  Ref<LobbyMainPanel> lobby;

  void OnEnable() override;
  void OnDisable() override;

  void mensagem(const std::string& titulo, const std::string& desc, const Color& color, float time);

  std::optional<std::string> AESEncryption(const std::string& text) const;
  std::optional<std::string> AESDecryption(const std::string& text) const;

  /// Applies a loaded profile to the shared record; a suspended account stops here.
  void setUser(const PlayerInfo& loaded, const std::string& cod, int selectAvatar);

  void vincularContadeEmail();
  void EnviarCOdRecuperacao();
  void recuperaracc();
  void returColdownBtn();
  void TradeNick(const std::string& tradenick);
  /// Entry i of the code letter table "A".."H", "P", "J", "K", "R", "M", "N".
  static std::string letra(int i);

  void abrirRank() { GetRank(); }
  void GetRank();
  void OpenRank();
  /// Starts the mailbox request; completes with true once the answer filled the lists.
  Completion<bool> GetMSgCorreio();

  /// The backend client whose answers this screen uses (rankTeste, else the one beside it).
  teste* backend() const;

  void OpenUrl(const std::string& link);
  void Quit();

 private:
  Routine linkEmail(std::string email);
  Routine sendRecoveryCode(std::string email);
  Routine tradeNickRoutine(std::string nickname);
  void onEmailLinked(const WebResponse& answer, const std::string& email);
  void onRecoveryCodeSent(const WebResponse& answer);
  void onNicknameAnswer(const WebResponse& answer);
  void onFriend(const std::string& nick);
};

}  // namespace tarrow
