/*
 * Translates a room's "mod" text into the record's enum by exact, case-sensitive comparison.
 */
#include "lobby/ModGame.h"

namespace tarrow {

std::optional<ModGame::Mod> modFromRoomProperty(const std::string& mod) {
  if (mod == "rankead") return ModGame::Mod::Rakead;
  if (mod == "custom") return ModGame::Mod::CustomRoom;
  if (mod == "training") return ModGame::Mod::Training;
  return std::nullopt;
}

}  // namespace tarrow
