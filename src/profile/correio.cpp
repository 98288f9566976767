/*
 * Shows the mailbox at once and fills in the backend's mail when it arrives. The first opening
 * asks for the mail, puts the welcome message in the list, shows the screen and leaves a routine
 * waiting for the answer; later openings only show the screen again. Both sources go through
 * addMessage, which stores a message in three parallel vectors and builds its row. A pressed row
 * hands openMSG a 1-based number that finds the message in those vectors.
 */
#include "profile/correio.h"

#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "profile/Conexao.h"
#include "profile/StoredKeys.h"
#include "profile/teste.h"

namespace tarrow {

void correio::open() {
  if (verificou) {
    if (auto* screen = canvas_correio.get()) screen->setActive(true);
    return;
  }
  Completion<bool> answer;
  if (auto* c = con.get()) answer = c->GetMSgCorreio();
  else answer.complete(false);
  if (auto* list = content_correio.get()) {
    auto rows = list->transform().children();
    for (GameObject* row : rows) app().destroyImmediate(row);
  }
  if (my_user.empty()) {
    addMessage("Servidor", "Seja Bem Vindo!",
               "Ola  <b> " + app().settings().getString(keys::name) +
                   " </b> seja muito bem vindo ao <b><color=yellow>Tarrow</color></b>, estamos muito felizes em "
                   "recebe-lo em nosso jogo que separamos muitas <b>premiações </b> e <b>eventos</b> durante esse mês "
                   "de <b><color=yellow>Lançamento</color></b>, não esqueça de se <b><color=red>inscrever</color></b> "
                   "no canal oficial do <b><color=yellow>Tarrow</color></b> e ativar o sininho para liberar o soco e "
                   "usa-lo em todas as partidas e acompanhe todas as <b>lives do canal</b> para que você ganhe muitas "
                   "<b><color=red>recompensas</color></b> assistindo as lives e videos.");
  }
  if (auto* screen = canvas_correio.get()) screen->setActive(true);
  verificou = true;
  // Started after the welcome message was added, so that message keeps the first place even when
  // the answer is already complete, as it is without a Conexao.
  startRoutine(appendBackendMail(answer));
}

// The backend's answer arrives after the list was first shown; its messages join the list then.
Routine correio::appendBackendMail(Completion<bool> answer) {
  bool filled = co_await answer;
  auto* c = con.get();
  auto* backend = c ? c->backend() : nullptr;
  if (!filled || !backend) co_return;
  // The three lists may differ in length, so only entries with all three parts are read: 3 bodies,
  // 2 titles and 3 senders give 2 messages.
  size_t n = std::min({backend->msg.size(), backend->titulo.size(), backend->name.size()});
  for (size_t i = 0; i < n; ++i) {
    if (backend->msg[i].empty() && backend->titulo[i].empty() && backend->name[i].empty()) continue;
    addMessage(backend->name[i], backend->titulo[i], backend->msg[i]);
  }
}

void correio::addMessage(const std::string& sender, const std::string& title, const std::string& body) {
  my_user.push_back(sender);
  my_titulo.push_back(title);
  my_msg.push_back(body);
  // Taken after the three pushes, so the first message has index 0; its listener passes 1 to
  // openMSG, which turns it back into 0. The message stays stored even when no row can be made.
  int index = static_cast<int>(my_user.size()) - 1;
  GameObject* row = app().instantiate(rowTemplate, Vec3(0.0f), maths::identity(), content_correio.get());
  if (!row) return;
  if (GameObject* label = row->transform().child(0))
    if (auto* text = label->getComponent<Text>()) text->setText(std::to_string(index) + "1");
  if (auto* field = row->getComponentInChildren<InputField>(true)) field->setText(sender + ": " + title);
  if (auto* button = row->getComponent<Button>()) {
    Ref<correio> self(this);
    button->onClick.addListener([self, index] {
      if (auto* box = self.get()) box->openMSG(index + 1);
    });
  }
}

void correio::openMSG(int id) {
  // An id of 0 wraps to a huge index here, but the id < 1 test turns it away before a vector is
  // read.
  size_t i = static_cast<size_t>(id - 1);
  if (id < 1 || i >= my_user.size() || i >= my_titulo.size() || i >= my_msg.size()) return;
  if (auto* t = remetente.get()) t->setText(my_user[i]);
  if (auto* t = titulo.get()) t->setText(my_titulo[i]);
  if (auto* t = msg.get()) t->setText(my_msg[i]);
  if (auto* view = canvas_msg.get()) view->setActive(true);
}

}  // namespace tarrow
