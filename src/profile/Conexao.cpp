/*
 * Carries the menu's account actions between the device settings, the shared InfoPlayerNetwork
 * record and the scripts reached through teste. A web action here has two halves: a routine posts
 * a form and waits, then a plain method judges the answer and updates widgets, settings or the
 * record. Widget references may be unset, so they are tested before use. OpenRank only appends
 * list rows from what teste already holds, so GetRank has to clear the list before each opening.
 */
#include "profile/Conexao.h"

#include <algorithm>
#include <array>

#include "economy/Network_BasePlayer.h"
#include "economy/avatar.h"
#include "lobby/LobbyMainPanel.h"
#include "platform/ads/Advertising.h"
#include "platform/crypto/ValueCipher.h"
#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/web/WebClient.h"
#include "profile/AccountChecks.h"
#include "profile/BackendAnswers.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/ItemList.h"
#include "profile/ListRankUI.h"
#include "profile/PlayerInfo.h"
#include "profile/StoredKeys.h"
#include "profile/teste.h"
#include "ui/CnCCEvents.h"
#include "ui/TypeMsgSystem.h"

namespace tarrow {

namespace {
// Shared by the e-mail, recovery and failed-nickname notices; the suspension, nickname-success and
// ranking notices pass their own times.
constexpr float kAccountNoticeSeconds = 5.0f;

void removeChildren(App& app, GameObject* container) {
  if (!container) return;
  // The children are gathered before the loop because destroying one changes the container being
  // walked.
  auto children = container->transform().children();
  for (GameObject* child : children) app.destroyImmediate(child);
}
}  // namespace

// The result can be null when neither source exists. Callers test it and end the action without a
// notice.
teste* Conexao::backend() const {
  if (auto* t = rankTeste.get()) return t;
  return getComponent<teste>();
}

void Conexao::mensagem(const std::string& titulo, const std::string& desc, const Color& color, float time) {
  TypeMsgSystem::show(app(), msgTemplate, content.get(), titulo, desc, color, time);
}

std::optional<std::string> Conexao::AESEncryption(const std::string& text) const {
  return ValueCipher::fromConfig(app().config()).encrypt(text);
}

// An empty optional means the text could not be decrypted; OpenRank then keeps the text it had.
std::optional<std::string> Conexao::AESDecryption(const std::string& text) const {
  return ValueCipher::fromConfig(app().config()).decrypt(text);
}

// Valid indexes are 0 to 13: 8 gives "P", 13 gives "N", and -1 or 14 gives an empty string instead
// of reading outside the table.
std::string Conexao::letra(int i) {
  static constexpr std::array<const char*, 14> table = {"A", "B", "C", "D", "E", "F", "G",
                                                        "H", "P", "J", "K", "R", "M", "N"};
  return i >= 0 && i < static_cast<int>(table.size()) ? table[i] : "";
}

// ---- applying a profile

void Conexao::setUser(const PlayerInfo& loaded, const std::string& cod, int selectAvatar) {
  auto& p = app().shared<InfoPlayerNetwork>();
  auto& settings = app().settings();
  p.money = loaded.money;
  p.cash = loaded.cash;
  p.name = loaded.name;
  p.status = loaded.status;
  p.level = loaded.level;
  p.exp = loaded.exp;
  p.id = 0;
  // Trophies are held twice, as this text and as the integer `trofeus` below. OpenRank shows the
  // text, so both must come from the same loaded number.
  p.irqFtbYPFF4QE = std::to_string(loaded.trofeus);
  p.verificado = loaded.verificado;
  p.guilda = loaded.guilda;
  p.namePlayer = loaded.name;
  p.skins = loaded.skins;
  p.acessorios = loaded.acessorios;
  p.avatars = loaded.avatars;
  p.emoji = loaded.emots;
  p.selected_Avatar = selectAvatar;
  p.efeitos = loaded.efeito;
  // The ninja animation travels as its effect id; `anim` is how the screens ask for it.
  p.anim = itemlist::owns(p.efeitos, itemlist::kNinjaAnimationEffect) ? "1" : "";
  p.cardRoom = loaded.cardroom;
  p.cartaoNick = loaded.cartaoNick;
  p.trofeus = loaded.trofeus;
  // With 7 here and 5 loaded, the counter stays at 7; taking 5 would give later uploads numbers
  // that were already used.
  p.saveCount = std::max(p.saveCount, loaded.saveCount);  // uploads still on their way count

  // Suspension is read from `ativo`, not from `status`, and is tested after the copy above so that
  // "banido" replaces the loaded status. There is no early return: the name is still stored and
  // the header still refreshed.
  if (loaded.ativo == "banido") {
    settings.setString(keys::status, "banido");
    p.status = "banido";
    auto& ads = app().shared<Advertising>();
    ads.showBanner();
    if (auto* panel = desatualizado_manutenção.get()) panel->setActive(true);
    mensagem("Erro!", "Você está suspenso do jogo!.", Color::red(), 15.0f);
    if (auto* t = desatualizado_manutenção_txt.get())
      t->setText(
          "Você foi Suspenso do jogo temporariamente, reinicie o jogo e tente novamente, para saber mais "
          "entre em contato: " +
          app().config().get("menu.links.supportEmail"));
    ads.showInterstitial();
  }

  // OpenRank takes the name of the player's own row from this setting, not from the record.
  settings.setString(keys::name, p.name);
  if (auto* header = player.get()) header->atualizarINFO();
}

// ---- e-mail link and recovery

void Conexao::vincularContadeEmail() {
  auto& settings = app().settings();
  auto* field = vincularEmail.get();
  if (settings.hasKey(keys::emailvinculado)) {
    mensagem("Error!", "Esta conta já esta vinculada.", Color::red(), kAccountNoticeSeconds);
    if (field) {
      field->setText(settings.getString(keys::emailvinculado));
      field->setReadOnly(true);
    }
    app().log().info("ja possui um email vinculado");
    return;
  }
  startRoutine(linkEmail(field ? field->text() : std::string()));
}

// The address is taken by value because the routine is still suspended after its caller has
// returned; a reference could dangle once the answer arrives. The other two routines take their
// text by value for the same reason.
Routine Conexao::linkEmail(std::string email) {
  auto* t = backend();
  if (!t) co_return;
  FormFields form{{"cod", app().settings().getString(keys::cod)}, {"email", email}};
  WebResponse r = co_await app().shared<WebClient>().postForm(t->local + "updateEmail.php", form);
  onEmailLinked(r, email);
}

// A failed transfer is only logged and leaves the field editable, so the player can try again.
// When an answer arrives, only the exact body "true" counts as linked.
void Conexao::onEmailLinked(const WebResponse& r, const std::string& email) {
  if (!r.ok) {
    app().log().errorf("e-mail link failed: {}", r.error);
    return;
  }
  if (r.body == "true") {
    if (auto* field = vincularEmail.get()) field->setReadOnly(true);
    mensagem("Parabéns!", "Email Vinculado", Color::red(), kAccountNoticeSeconds);
    // Written only after the backend confirmed, since this key makes vincularContadeEmail refuse
    // further links.
    app().settings().setString(keys::emailvinculado, email);
  } else {
    mensagem("Falha!", "Falha ,Email ja cadastrado ou invalido", Color::red(), kAccountNoticeSeconds);
  }
}

void Conexao::EnviarCOdRecuperacao() {
  std::string email = EmailRecuepracao ? EmailRecuepracao->text() : std::string();
  // The check's result is used in two steps around the SendCOD test: a forbidden character is
  // reported first, then an earlier request, then any other defect. A badly formed address without
  // forbidden characters therefore gets the "already sent" notice if a code was requested before.
  RecoveryEmailCheck check = checkRecoveryEmail(email);
  if (check == RecoveryEmailCheck::ForbiddenCharacter) {
    mensagem("Error!", "Email Invalido", Color::red(), kAccountNoticeSeconds);
    return;
  }
  auto& settings = app().settings();
  if (settings.hasKey(keys::SendCOD)) {
    mensagem("Error!", "Codigo de Recuperação já Enviado", Color::red(), kAccountNoticeSeconds);
    return;
  }
  if (check != RecoveryEmailCheck::Ok) {
    mensagem("Error!", "Email Invalido", Color::red(), kAccountNoticeSeconds);
    return;
  }
  app().log().info("email enviado");
  // Stored before the request starts, so a second press during the wait is refused.
  settings.setString(keys::SendCOD, "true");
  if (auto* b = btn_recuperacao.get()) b->gameObject().setActive(true);
  if (auto* f = codRecuepracao.get()) f->gameObject().setActive(true);
  if (auto* b = btn_codigoRecup.get()) b->gameObject().setActive(false);
  startRoutine(sendRecoveryCode(email));
}

Routine Conexao::sendRecoveryCode(std::string email) {
  auto* t = backend();
  if (!t) co_return;
  FormFields form{{"email", email}};
  WebResponse r = co_await app().shared<WebClient>().postForm(t->local + "sendEmail.php", form);
  onRecoveryCodeSent(r);
}

void Conexao::onRecoveryCodeSent(const WebResponse& r) {
  // A transfer can succeed and still carry a script error as its body, so both are tested before
  // success is announced.
  if (!r.ok || answers::isScriptFault(r.body)) mensagem("Error", "Falha Na Conexão com Servidor!", Color::red(), kAccountNoticeSeconds);
  else mensagem("Sucesso", "Codigo de Verificação Enviado!", Color::red(), kAccountNoticeSeconds);
}

void Conexao::recuperaracc() {
  auto* t = backend();
  if (!t) return;
  if (auto* b = btn_acesso.get()) b->setInteractable(false);
  // The button comes back after five seconds whatever the backend answers, so a lost answer cannot
  // leave it locked.
  invoke("returColdownBtn", 5.0, [this] { returColdownBtn(); });
  t->RecoveryDataUser(EmailRecuepracao ? EmailRecuepracao->text() : std::string(),
                      codRecuepracao ? codRecuepracao->text() : std::string());
}

void Conexao::returColdownBtn() {
  if (auto* b = btn_acesso.get()) b->setInteractable(true);
}

// ---- nickname change

void Conexao::TradeNick(const std::string& tradenick) { startRoutine(tradeNickRoutine(tradenick)); }

Routine Conexao::tradeNickRoutine(std::string nickname) {
  auto* t = backend();
  if (!t) co_return;
  FormFields form{{"cod", app().settings().getString(keys::cod)}, {"name", nickname}};
  WebResponse r = co_await app().shared<WebClient>().postForm(t->local + "tradeNick.php", form);
  onNicknameAnswer(r);
}

// Only a confirmed change reaches the card count and the locks below; a failed transfer or a
// refusal returns first and leaves the player free to try again.
void Conexao::onNicknameAnswer(const WebResponse& r) {
  if (!r.ok) {
    app().log().errorf("nickname change failed: {}", r.error);
    return;
  }
  if (!answers::nicknameChanged(r.body)) {
    mensagem("Falha!", "Falha ,Email ja cadastrado ou invalido", Color::red(), kAccountNoticeSeconds);
    return;
  }
  auto& cards = app().shared<InfoPlayerNetwork>().cartaoNick;
  // Lowers the local copy to match: 2 becomes 1, and 0 stays 0 instead of going negative.
  cards = std::max(0, cards - 1);  // the backend used the card for this change
  auto* header = player.get();
  if (header && header->InputNewNick) header->InputNewNick->setReadOnly(true);
  mensagem("Sucesso!", "NickName trocado com sucesso,reinicie o jogo", Color::green(), 20.0f);
  // The panel stays visible but takes no more clicks.
  if (auto* panel = canvas_tradeNick.get()) {
    panel->setBlocksRaycasts(false);
    panel->setInteractable(false);
  }
  if (header) {
    header->tradnick = true;
    if (header->btn_tradeNick) header->btn_tradeNick->setInteractable(false);
  }
}

// ---- ranking

void Conexao::GetRank() {
  if (auto* t = backend()) t->getDateRank();
  // Without this the next OpenRank would add its rows below the old ones. The own row is not
  // touched here, as OpenRank replaces it itself.
  removeChildren(app(), rank.contentRank.get());
}

void Conexao::OpenRank() {
  auto* t = backend();
  if (!t) return;
  if (auto* screen = canvas_rank.get()) screen->setActive(true);
  // Picture ids arrive as text; one that is not a number, or an unset avatar table, gives an empty
  // picture name.
  auto pictureOf = [this](const std::string& id) {
    auto n = answers::parseDecimal(id);
    return avatar && n ? avatar->picture(*n) : std::string();
  };
  auto makeRow = [this](const std::string& prefab, GameObject* container) -> ListRankUI* {
    GameObject* root = app().instantiate(prefab, Vec3(0.0f), maths::identity(), container);
    return root ? root->getComponent<ListRankUI>() : nullptr;
  };

  for (size_t i = 0; i < t->rank.size(); ++i) {
    const rankInfo& r = t->rank[i];
    // Rows keep the order of the backend's list, so index 0 is position 1 and receives the first
    // medal.
    int position = static_cast<int>(i) + 1;
    auto* row = makeRow(rank.rowTemplate, rank.contentRank.get());
    // All rows use the same template, so if one cannot be built the rest are not attempted.
    if (!row) break;
    if (row->nome) row->nome->setText(r.name);
    if (row->rank) row->rank->setText(std::to_string(position));
    if (row->trofeu) row->trofeu->setText(r.trofeus);
    row->setMedal(position);
    if (row->avatar) row->avatar->setSprite(pictureOf(r.selected_Avatar));
  }

  // The own row replaces the one of an earlier opening.
  removeChildren(app(), rank.mycontentRank.get());
  // The own position counts from zero: "4" is shown as 5. Text that is not a number is logged and
  // leaves the own row out, while the list above stays.
  auto own = answers::parseDecimal(t->myRank);
  if (!own) {
    app().log().errorf("own ranking position '{}' is not a number", t->myRank);
  } else if (auto* row = makeRow(rank.myRowTemplate, rank.mycontentRank.get())) {
    const auto& p = app().shared<InfoPlayerNetwork>();
    int position = *own + 1;
    if (row->nome) {
      row->nome->setText(app().settings().getString(keys::name));
      if (p.status == "influencer" || p.status == "gm" || p.status == "adm") row->nome->setColor(Color::red());
    }
    if (row->rank) row->rank->setText(std::to_string(position));
    if (row->trofeu) {
      std::string trophies = p.irqFtbYPFF4QE;
      // Plain decimal text such as "120" has no "=" and is shown as it is. Text with "=" is
      // decrypted first, and if that fails the undecrypted text is shown.
      if (trophies.find('=') != std::string::npos) {
        if (auto plain = AESDecryption(trophies)) trophies = *plain;
        else app().log().warningf("trophy text '{}' could not be decrypted", trophies);
      }
      row->trofeu->setText(trophies);
    }
    row->setMedal(position);
    if (row->verificado) row->verificado->gameObject().setActive(p.verificado == "sim");
    if (row->avatar && avatar) row->avatar->setSprite(avatar->picture(p.selected_Avatar));
  }

  mensagem("Rank", "Aguarde 30s Para abrir Novamente.", Color::cyan(), 5.0f);
}

Completion<bool> Conexao::GetMSgCorreio() {
  if (auto* t = backend()) return t->CorreioDataUser();
  // Without a backend the caller gets a completion already finished with false, so waiting on it
  // does not hang.
  Completion<bool> none;
  none.complete(false);
  return none;
}

// ---- device

void Conexao::OpenUrl(const std::string& link) { app().openURL(link); }

void Conexao::Quit() { app().quit(); }

// ---- friends ---------------------------------------------------------------------------

void Conexao::OnEnable() {
  if (auto* hub = eventsmng.get()) hub->friend_.subscribe(this, &Conexao::onFriend);
}

void Conexao::OnDisable() {
  if (auto* hub = eventsmng.get()) hub->friend_.unsubscribe(this, &Conexao::onFriend);
}

/// No account check is made: the lobby stores whatever nickname was typed.
void Conexao::onFriend(const std::string&) {
  if (auto* l = lobby.get()) l->FriendExist();
}

}  // namespace tarrow
