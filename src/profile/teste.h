#pragma once
// The backend client of the menu: every request to the account backend's scripts, the
// version gate, and the results other screens read (profile, version, ranking, mailbox).
// Each request runs as a routine of this component and resumes when its transfer ends.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/web/FormFields.h"
#include "platform/web/WebResponse.h"
#include "profile/PlayerInfo.h"
#include "profile/brindeInfo.h"
#include "profile/cartaoNickInfo.h"
#include "profile/rankInfo.h"
#include "profile/versionInfo.h"

namespace tarrow {

class Conexao;
class FirstLogin;
class Text;

class teste : public Component {
 public:
  std::string local;  ///< base URL, ends in "/seg/cod/" ("backend.url")

  // Results kept for other screens.
  PlayerInfo info;
  versionInfo VersionInfo;
  std::vector<rankInfo> rank;
  std::string myRank;  ///< the player's own 0-based ranking position, as text
  std::vector<std::string> msg, titulo, name;  ///< mailbox bodies, titles, senders
  std::vector<std::string> allmsg;             ///< the raw mailbox pieces

  // Scene references.
  Ref<GameObject> terms;  ///< its own terms panel
  Ref<Text> versiontxt;
  std::vector<Ref<Text>> versaotxt;
  Ref<Conexao> con;
  Ref<FirstLogin> firstLogin;
  Ref<GameObject> canvas_error;

  void Awake() override;
  void Start() override;

  void getDateVersion();
  void getDateUser();
  /// Reloads the profile, then calls back with whether the transfer succeeded; never calls
  /// back when the device has no account code.
  void getDateUserReturn(std::function<void(bool)> callback);
  void InsertDateUser(const std::string& cod, const std::string& name);
  void UpdateDateUser();
  void RecoveryDataUser(const std::string& email, const std::string& cod);
  /// Completes with true once the mailbox lists were replaced by the answer.
  Completion<bool> CorreioDataUser();
  void getDateRank();
  /// The account's free spins and link gift; with `tipo` "roleta" or "link" it takes one.
  /// Completes empty without an account, or when the transfer fails or the answer cannot be read.
  Completion<std::optional<brindeInfo>> Brinde(const std::string& tipo);
  /// Buys a nickname card on the backend, which takes its price from the account's gems, and
  /// calls back with its answer: empty without an account, or when the transfer fails or the
  /// answer cannot be read.
  void CartaoNick(std::function<void(std::optional<cartaoNickInfo>)> callback);

  void acceptsTerms();
  void fechar();
  /// Uploads empty item lists and status as "_".
  void verificarString();

  /// The form of the profile upload, from the profile as it stands.
  FormFields uploadFields() const;

 private:
  Routine versionRoutine();
  Routine profileLoad(std::function<void(bool)> callback);
  Routine registration(std::string cod, std::string name);
  /// Fetches the room service's identity ticket for the account and hands it to the room client.
  Completion<bool> identityTicket(FormFields account);
  Routine fetchIdentityTicket(FormFields account, Completion<bool> done);
  Routine upload();
  /// Posts a profile upload and completes with whether the first try arrived. A failed
  /// transfer, a server fault or a 429 leaves it pending in the stored settings (a 429 is
  /// tried again once its wait has passed); an answer or any other refusal clears it.
  Completion<bool> sendUpload(FormFields fields, bool reportFailure);
  Routine uploadAttempts(FormFields fields, bool reportFailure, Completion<bool> done);
  Routine recovery(std::string email, std::string cod);
  Routine mailbox(Completion<bool> done);
  Routine ranking();
  Routine brinde(std::string tipo, Completion<std::optional<brindeInfo>> done);
  Routine cartaoNick(std::function<void(std::optional<cartaoNickInfo>)> callback);
  void applyVersionGate(const versionInfo& answer);
  void showConnectionError();
  std::string url(const std::string& script) const { return local + script; }

  static constexpr int kUploadAttempts = 5;            ///< tries after a 429 before waiting for the next start
  static constexpr double kDefaultRetrySeconds = 30;  ///< wait after a 429 that names none
  static constexpr double kFirstRetrySeconds = 2;     ///< first wait before the start-up's checks are asked again
  static constexpr double kLongestRetrySeconds = 30;  ///< the wait doubles up to this
};

}  // namespace tarrow
