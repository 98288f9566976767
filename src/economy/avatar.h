#pragma once
// The avatar pictures of the game by id (the ranking and the profile show them).
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace tarrow {

class avatar : public Component {
 public:
  std::vector<std::string> avatares;  ///< avatar pictures by id

  /// The picture of an id; empty when the id is outside the table.
  std::string picture(int id) const {
    return id >= 0 && id < static_cast<int>(avatares.size()) ? avatares[id] : std::string();
  }
};

}  // namespace tarrow
