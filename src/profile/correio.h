#pragma once
// The mailbox: a welcome message from the game, then the operators' messages the backend
// holds for the player. The list is built at the first opening of each menu scene.
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace tarrow {

class Conexao;
class Text;

class correio : public Component {
 public:
  Ref<GameObject> content_correio;     ///< container of message rows
  Ref<GameObject> canvas_correio;      ///< the mailbox screen
  Ref<GameObject> canvas_msg;          ///< the message view
  std::string rowTemplate = "CorreioRow";
  Ref<Text> msg, titulo, remetente;    ///< the message view: body, title, sender
  std::vector<std::string> my_msg, my_titulo, my_user;  ///< bodies, titles, senders
  Ref<Conexao> con;
  bool verificou = false;              ///< the list was built

  void open();
  /// Shows message id (1-based).
  void openMSG(int id);


 private:
  Routine appendBackendMail(Completion<bool> answer);
  void addMessage(const std::string& sender, const std::string& title, const std::string& body);
};

}  // namespace tarrow
