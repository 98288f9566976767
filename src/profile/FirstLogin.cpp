/*
 * Chooses between the start panels and registers a new account from a nickname and a generated
 * code. login tests the connection first and the stored account code second, opening the
 * registration panel when there is no code. account_create checks the nickname, then passes it
 * with a code from randomCod to the teste component on con's object. Buttons locked along the way
 * are released by timers, not by answers.
 */
#include "profile/FirstLogin.h"

#include <array>

#include "platform/crypto/SecureRandom.h"
#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "profile/AccountChecks.h"
#include "profile/Conexao.h"
#include "profile/StoredKeys.h"
#include "profile/teste.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow {

namespace {
constexpr int kCodeDigits = 9;            // digits 0 to 8
constexpr double kCreateCooldown = 5.0;   // seconds before the create button works again
}  // namespace

void FirstLogin::Start() {
  if (auto* field = InputName.get()) field->setText(defaultNickname());
}

// Draws of 0, 4, 8 and 7 give "Jogador_A4P7". The draws are stored one by one because the
// evaluation order of function arguments is not fixed. The player can overwrite the result.
std::string FirstLogin::defaultNickname() {
  auto& random = app().random();
  // Letters come from the first twelve entries of the table, so "M" and "N" never occur.
  std::string first = Conexao::letra(random.range(0, 12));
  int firstDigit = random.range(0, kCodeDigits);
  std::string second = Conexao::letra(random.range(0, 12));
  int secondDigit = random.range(0, kCodeDigits);
  return fmt::format("Jogador_{}{}{}{}", first, firstDigit, second, secondDigit);
}

// Uses its own table of A to H rather than Conexao::letra, so account codes hold none of that
// table's later letters.
std::string FirstLogin::randomLetra() const {
  static constexpr std::array<char, 8> letters = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
  return std::string(1, letters[secureRandomBelow(letters.size())]);
}

// The pattern is drawn first, then one character for each of its marks: "LDDDLD" can give
// "C071H5". Digits run from 0 to 8.
std::string FirstLogin::randomCod() const {
  static constexpr std::array<const char*, 4> patterns = {"LDLDLD", "LLLDLD", "LDLDLL", "LDDDLD"};
  std::string code;
  for (const char* c = patterns[secureRandomBelow(patterns.size())]; *c; ++c)
    code += *c == 'L' ? randomLetra() : std::to_string(secureRandomBelow(kCodeDigits));
  return code;
}

void FirstLogin::login() {
  if (!app().internetReachable()) {
    if (auto* o = FisrtConexao.get()) o->setActive(true);
    if (auto* o = Permisao.get()) o->setActive(true);
    if (auto* o = Canvas_menu.get()) o->setActive(false);
    if (auto* b = reconectar.get()) {
      // The retry button rests for three seconds, then returnEnalbeBtm releases it.
      b->setInteractable(false);
      invoke("returnEnalbeBtm", 3.0, [this] { returnEnalbeBtm(); });
    }
    return;
  }
  if (auto* o = FisrtConexao.get()) o->setActive(false);
  // A stored code means an account is known here, so the registration panel is closed; showing the
  // menu is left to Entrar.
  if (!app().settings().hasKey(keys::cod)) {
    if (auto* f = InputName.get()) f->gameObject().setActive(true);
    if (auto* o = CanvasLogin.get()) o->setActive(true);
  } else if (auto* o = CanvasLogin.get()) {
    o->setActive(false);
  }
}

// Undoes what Registrar opens, and also hides the connection notice and shows the menu with the
// character preview.
void FirstLogin::Entrar() {
  if (auto* o = Permisao.get()) o->setActive(false);
  if (auto* o = Canvas_menu.get()) o->setActive(true);
  if (auto* o = characterView.get()) o->setActive(true);
  if (auto* f = InputName.get()) f->gameObject().setActive(false);
  if (auto* o = CanvasLogin.get()) o->setActive(false);
}

void FirstLogin::Registrar() {
  if (auto* f = InputName.get()) f->gameObject().setActive(true);
  if (auto* o = CanvasLogin.get()) o->setActive(true);
}

void FirstLogin::account_create() {
  std::string nickname = InputName ? InputName->text() : std::string();
  auto notify = [this](const char* text) {
    if (auto* area = info.get()) area->mensagem("Erro!", text, 0, Color::red(), 3.0f);
  };
  // A refused nickname returns before the button is locked, so it can be corrected and sent at
  // once.
  switch (checkNickname(nickname, Carater)) {
    case NicknameCheck::TooShort:
      notify("Apelido muito Curto");
      return;
    case NicknameCheck::ForbiddenText:
      notify("Nome possui caracters invalido");
      return;
    case NicknameCheck::Ok:
      break;
  }
  auto* c = con.get();
  // The client is looked up on con's own object, so a rankTeste set there plays no part in
  // registration.
  auto* backend = c ? c->getComponent<teste>() : nullptr;
  if (!backend) return;
  app().log().info("REGISTROU");
  // One press makes one account: the button rests while the registration is under way.
  if (auto* b = btn_criar.get()) {
    b->setInteractable(false);
    invoke("returnColdown", kCreateCooldown, [this] { returnColdown(); });
  }
  // Pressing twice with "Ana" sends one code twice, while changing to "Bia" draws a new one. Only
  // the last pair is kept, so going back to "Ana" draws again.
  if (triedCode_.empty() || nickname != triedNickname_) {
    triedCode_ = randomCod();
    triedNickname_ = nickname;
  }
  backend->InsertDateUser(triedCode_, nickname);
}

void FirstLogin::returnEnalbeBtm() {
  if (auto* b = reconectar.get()) b->setInteractable(true);
}

void FirstLogin::returnColdown() {
  if (auto* b = btn_criar.get()) b->setInteractable(true);
}

}  // namespace tarrow
