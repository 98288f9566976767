/*
 * Each button writes its settings first and then shows a notice through tell, which stays silent
 * when Msg is not set.
 */
#include "economy/efeitos.h"

#include "economy/EconomyKeys.h"
#include "platform/engine/App.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow {

namespace {
void tell(efeitos& e, const char* text) {
  if (auto* m = e.Msg.get()) m->mensagem("Server", text, 0, Color::cyan(), efeitos::kNoticeSeconds);
}
}  // namespace

void efeitos::Punho() {
  app().settings().setString(keys::effecthand, "1");
  tell(*this, "Você selecionou Punho de Fogo");
}

void efeitos::Bandeirao() {
  // Tchau writes 0 to this same key, so whichever of the two was pressed last decides its value.
  app().settings().setInt(keys::Anim_Emoji, 1);
  app().settings().setString(keys::bandeirao, "1");
  tell(*this, "Você selecionou Bandeirão");
}

void efeitos::Tchau() {
  app().settings().setInt(keys::Anim_Emoji, 0);
  app().settings().setString(keys::tchauzin, "0");
  tell(*this, "Você selecionou Tchau.");
}

void efeitos::Ninja() {
  app().settings().setInt("animType", 1);
  tell(*this, "Você selecionou Animação Ninja.");
}

}  // namespace tarrow
