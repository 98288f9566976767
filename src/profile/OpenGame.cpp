/*
 * Keeps the start button in step with the stored answer to the terms and triggers the version
 * check. Start, ConfirmTerm and the toggle handler write or read the two stored keys, and
 * verifyTerms turns the stored state into widget states. The keys outlive the session, so a
 * returning player skips the first-run panel.
 */
#include "profile/OpenGame.h"

#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "profile/Conexao.h"
#include "profile/StoredKeys.h"
#include "profile/teste.h"

namespace tarrow {

void OpenGame::Start() {
  auto& settings = app().settings();
  if (settings.hasKey(keys::firsterm)) {
    if (auto* panel = firstViewTerm.get()) panel->setActive(false);
    verifyTerms();
  } else if (auto* panel = firstViewTerm.get()) {
    panel->setActive(true);
  }
  if (auto* t = version.get()) t->setText(app().config().get("app.version"));
  if (!settings.hasKey(keys::qualidade)) settings.setInt(keys::qualidade, 1);
}

void OpenGame::verifyTerms() {
  auto& settings = app().settings();
  // Any stored answer, "true" or "false", starts the version check; only "true" also unlocks the
  // start button. Each call with a stored answer therefore starts another check.
  if (settings.hasKey(keys::term)) {
    startRoutine(enterLobby());
    if (settings.getString(keys::term) == "true") {
      // Accepting the terms undoes what refusing them locked.
      if (auto* b = btn_start.get()) b->setInteractable(true);
      if (auto* o = indication.get()) o->setActive(false);
      if (auto* t = Term_service.get()) t->setIsOn(true, false);
      if (auto* b = outraconta.get()) {
        b->gameObject().setActive(true);
        b->setInteractable(true);
      }
      return;
    }
  }
  // Reached when the terms were refused or never answered: both lock the start and hide the ways
  // into another account.
  if (auto* b = btn_start.get()) b->setInteractable(false);
  if (auto* o = indication.get()) o->setActive(true);
  if (auto* t = Term_service.get()) t->setIsOn(false, false);
  if (auto* o = canvas_chave.get()) o->setActive(false);
  if (auto* b = outraconta.get()) {
    b->setInteractable(false);
    b->gameObject().setActive(false);
  }
}

void OpenGame::ConfirmTerm() {
  if (auto* panel = firstViewTerm.get()) panel->setActive(false);
  auto& settings = app().settings();
  if (settings.hasKey(keys::firsterm)) {
    settings.setString(keys::term, "true");
    verifyTerms();
    return;
  }
  // The first confirmation only dismisses the first-run panel; term begins as "false", so the
  // start button still waits for the toggle. A later call finds firsterm stored and accepts the
  // terms outright.
  settings.setString(keys::firsterm, "true");
  settings.setString(keys::term, "false");
  startRoutine(enterLobby());
}

void OpenGame::ConfirmTermToogle() {
  auto* toggle = Term_service.get();
  if (!toggle) return;
  auto& settings = app().settings();
  if (!toggle->isOn()) {
    // The answer is stored before verifyTerms runs, because that method reads the setting and not
    // the toggle.
    settings.setString(keys::term, "false");
    verifyTerms();
  }
  if (toggle->isOn()) {
    settings.setString(keys::term, "true");
    verifyTerms();
  }
}

void OpenGame::OpenURL() { app().openURL(app().config().get("menu.links.privacyPolicy")); }

void OpenGame::OpenURLSite() { app().openURL(app().config().get("menu.links.makerSite")); }

void OpenGame::OpenURLLink(const std::string& link) { app().openURL(link); }

void OpenGame::fechar() { app().quit(); }

Routine OpenGame::enterLobby() {
  co_await seconds(0.01);
  auto* c = connection.get();
  // The backend component is looked up on the same object as the connection; without either, no
  // check starts.
  if (auto* backend = c ? c->getComponent<teste>() : nullptr) backend->getDateVersion();
}

}  // namespace tarrow
