#pragma once
// The account start: a default nickname, registration with a generated account code, and
// the switch from the start screens to the main menu once a profile is loaded.
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace tarrow {

class Button;
class Conexao;
class InfomartiveMSG;
class InputField;

class FirstLogin : public Component {
 public:
  Ref<InputField> InputName;        ///< nickname field
  Ref<GameObject> CanvasLogin;      ///< registration panel
  Ref<Conexao> con;
  Ref<GameObject> Permisao;         ///< the no-connection notice
  Ref<GameObject> Canvas_menu;      ///< the main menu
  Ref<InfomartiveMSG> info;         ///< notification area
  Ref<Button> reconectar;           ///< retry button
  Ref<GameObject> FisrtConexao;     ///< first-connection panel
  Ref<GameObject> characterView;    ///< character preview
  std::vector<std::string> Carater; ///< texts not allowed in a nickname
  Ref<Button> btn_criar;            ///< create button

  void Start() override;

  void login();
  void Entrar();
  void Registrar();
  void account_create();
  /// A 6-character account code in one of four letter/digit patterns, drawn from the
  /// cryptographic generator: the code is the account's only credential.
  std::string randomCod() const;
  std::string randomLetra() const;
  void returnEnalbeBtm();
  void returnColdown();

  /// "Jogador_" followed by letter, digit, letter, digit.
  std::string defaultNickname();

 private:
  /// The code sent with the last nickname tried: pressing again with the same nickname sends
  /// the same registration, which the backend answers as done if the first one arrived.
  std::string triedCode_, triedNickname_;
};

}  // namespace tarrow
