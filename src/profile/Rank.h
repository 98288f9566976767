#pragma once
// Where the ranking screen puts its rows: the list of the best players and the player's own row.
#include <string>

#include "platform/engine/Object.h"

namespace tarrow {

class GameObject;

struct Rank {
  Ref<GameObject> contentRank;            ///< container of the list rows
  std::string rowTemplate = "ListRankUI";  ///< prefab of a list row
  Ref<GameObject> mycontentRank;          ///< container of the own row
  std::string myRowTemplate = "MyRankUI";  ///< prefab of the own row
};

}  // namespace tarrow
