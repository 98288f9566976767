#pragma once
// The player's profile: one in-memory record per device (app.shared<InfoPlayerNetwork>()),
// filled from the backend at login, changed by the menu and the economy, uploaded back in
// full after every change. It is never written to the device.
#include <string>

namespace tarrow {

struct InfoPlayerNetwork {
  std::string name;           ///< the record's object name: login sets it to the nickname
  std::string namePlayer;     ///< nickname as the backend returned it
  int money = 0;              ///< coins
  int cash = 0;               ///< gems
  int level = 0;              ///< 1 to 99
  std::string irqFtbYPFF4QE;  ///< trophies as decimal text (the backend copy); "=" marks a cipher text
  int exp = 0;                ///< experience within the level, 0 to 99
  std::string status;         ///< "", "vip", "betavip", "gm", "adm", "influencer" or "banido"
  int id = 0;
  std::string verificado;     ///< "sim" for a verified account
  std::string guilda;
  std::string skins;          ///< owned item lists: "_3_12"; "_" alone means none
  std::string acessorios;
  std::string databuyvip;
  std::string emoji;
  std::string avatars;
  int selected_Avatar = 0;    ///< index into the avatar picture table
  int cardRoom = 0;           ///< private rooms the player may still create
  int cartaoNick = 0;         ///< nickname cards bought and not yet used (the backend holds them; never uploaded)
  std::string data;           ///< "banned" after an implausible credit; never uploaded
  std::string data2;
  int trofeus = 0;            ///< trophies as an integer
  std::string efeitos;
  std::string anim;           ///< "1" once the special animation is unlocked
  /// Goes up with every upload, so the backend can drop an older snapshot that arrives after a
  /// newer one; a load never moves it back.
  int saveCount = 0;

  void UpdateTrofeus() { trofeus += 3; }
  void RemoveTrofeus() { trofeus -= 3; }
};

}  // namespace tarrow
