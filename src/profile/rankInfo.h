#pragma once
// One row of the ranking answer ("getRank.php").
#include <string>

namespace tarrow {

struct rankInfo {
  std::string name;
  std::string trofeus;          ///< decimal text, shown unchanged
  std::string selected_Avatar;  ///< decimal index into the avatar picture table

  template <class V>
  void fields(V& v) {
    v("name", name);
    v("trofeus", trofeus);
    v("selected_Avatar", selected_Avatar);
  }
};

}  // namespace tarrow
