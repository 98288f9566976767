#pragma once
// The profile answer of the backend ("user.php"), mapped by key name.
#include <string>

namespace tarrow {

struct PlayerInfo {
  std::string name;  ///< empty: no account answered
  int level = 0;
  int exp = 0;
  std::string ativo;  ///< "banido": the account is suspended
  int trofeus = 0;
  std::string avatars;
  std::string efeito;
  std::string acessorios;
  std::string skins;
  int money = 0;
  int cash = 0;
  std::string status;
  std::string verificado;
  std::string guilda;
  std::string emots;
  int cardroom = 0;
  int saveCount = 0;  ///< the save counter of the newest upload the backend holds (absent: 0)
  int cartaoNick = 0;  ///< nickname cards the account holds (absent: 0)

  template <class V>
  void fields(V& v) {
    v("name", name);
    v("level", level);
    v("exp", exp);
    v("ativo", ativo);
    v("trofeus", trofeus);
    v("avatars", avatars);
    v("efeito", efeito);
    v("acessorios", acessorios);
    v("skins", skins);
    v("money", money);
    v("cash", cash);
    v("status", status);
    v("verificado", verificado);
    v("guilda", guilda);
    v("emots", emots);
    v("cardroom", cardroom);
    v("saveCount", saveCount);
    v("cartaoNick", cartaoNick);
  }
};

}  // namespace tarrow
