#pragma once
// The terms screen of the start panel: the first-run terms, the terms toggle that gates the
// start button, the links of the start screen, and the delayed start of the version check.
#include <string>

#include "platform/engine/Component.h"

namespace tarrow {

class Button;
class Conexao;
class FirstLogin;
class Text;
class Toggle;

class OpenGame : public Component {
 public:
  Ref<Button> btn_start;
  Ref<Toggle> Term_service;
  Ref<GameObject> indication;     ///< hint pointing at the toggle
  Ref<GameObject> firstViewTerm;  ///< first-run terms panel
  Ref<FirstLogin> firslogin;
  Ref<Conexao> con;
  Ref<Conexao> connection;        ///< the version check runs on the teste beside it
  Ref<Text> version;
  Ref<Button> outraconta;         ///< use another account
  Ref<GameObject> canvas_chave;   ///< account-code panel

  void Start() override;

  void verifyTerms();
  void ConfirmTerm();
  void ConfirmTermToogle();
  void OpenURL();
  void OpenURLSite();
  void OpenURLLink(const std::string& link);
  void fechar();

 private:
  Routine enterLobby();
};

}  // namespace tarrow
