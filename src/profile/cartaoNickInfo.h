#pragma once
// The answer of "cartaoNick.php": the backend sells the nickname card and keeps it on the
// account until a rename uses it, so a restart before the new name is typed loses nothing.
#include <string>

namespace tarrow {

struct cartaoNickInfo {
  std::string ok;      ///< "sim" when the card was sold now ("nao": too few gems)
  int cash = 0;        ///< the account's gems after the sale
  int cartaoNick = 0;  ///< the nickname cards it holds

  bool sold() const { return ok == "sim"; }

  template <class V>
  void fields(V& v) {
    v("ok", ok);
    v("cash", cash);
    v("cartaoNick", cartaoNick);
  }
};

}  // namespace tarrow
