#pragma once
// The answer of "brinde.php": the account's free wheel spins and one-time link gift, which
// the backend keeps so that a restart or another device never pays them again.
#include <string>

namespace tarrow {

struct brindeInfo {
  int roleta = 0;       ///< free spins left
  int espera = 0;       ///< seconds until the free spins are full again (0 while some are left)
  std::string link;     ///< "sim" once the link gift was paid to the account
  std::string ok;       ///< "sim" when the spin or gift asked for was taken now

  bool granted() const { return ok == "sim"; }

  template <class V>
  void fields(V& v) {
    v("roleta", roleta);
    v("espera", espera);
    v("link", link);
    v("ok", ok);
  }
};

}  // namespace tarrow
