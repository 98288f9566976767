/*
 * Turns a room kind into creation options and draws the names, codes and courses that go with it.
 * The lobby panel passes a kind through roomOptions(), which also writes the "mapa" and "mod"
 * properties that joiners later read back.
 */
#include "lobby/RoomKinds.h"

#include "platform/engine/Random.h"
#include "profile/Conexao.h"

namespace tarrow {

namespace {
// "M" and "N" are in the table but codes draw only from the first 12 letters.
constexpr int kCodeLetters = 12;
constexpr int kCodeDigits = 9;  // 0–8
constexpr int kRankedChancePercent = 70;
}  // namespace

// The result points into the array of copies, so it never equals the address of a constant such as
// roomkinds::x1.
const RoomKind* roomkinds::find(std::string_view mod) {
  for (const RoomKind& kind : all)
    if (mod == kind.mod) return &kind;
  return nullptr;
}

net::RoomOptions roomOptions(const RoomKind& kind, int mapa, int maxPlayers) {
  net::RoomOptions o;
  // A duel stays at 2 whatever is passed; a custom room, whose kind says 0, takes the argument.
  o.maxPlayers = kind.maxPlayers > 0 ? kind.maxPlayers : maxPlayers;
  o.isVisible = kind.isVisible;
  o.isOpen = kind.isOpen;
  o.playerTtlMs = kind.playerTtlMs;
  o.customProperties = {{roomkeys::mapa, int32_t{mapa}}, {roomkeys::mod, std::string(kind.mod)}};
  if (kind.listsMapaAndMod) o.propertiesListedInLobby = {roomkeys::mapa, roomkeys::mod};
  return o;
}

std::string rankedRoomName(Random& random) { return "Room " + std::to_string(random.range(10, 10000)); }
std::string duelRoomName(Random& random) { return "x1@" + std::to_string(random.range(0, 999)); }
std::string trainingRoomName(Random& random) { return "Room " + std::to_string(random.range(1000, 10000)); }

int rankedMapa(Random& random, int rankedCount) {
  // With 5 ranked courses, rolls 0–69 draw an index from 0 to 3, and rolls 70–99 give 0.
  if (random.range(0, 100) < kRankedChancePercent) return random.range(0, rankedCount - 1);
  return 0;
}

std::optional<int> customRoomSize(int maxPlayerSelectd) {
  if (maxPlayerSelectd > 8) return std::nullopt;
  return maxPlayerSelectd < 3 ? 2 : maxPlayerSelectd;
}

// Room codes share the account codes' letter table.
std::string letra(int i) { return Conexao::letra(i); }

std::string roomCode(Random& random) {
  std::string code;
  for (int pair = 0; pair < 2; ++pair) {
    code += letra(random.range(0, kCodeLetters));
    // Two pairs of 12 letters and 9 digits give (12 × 9)² = 11,664 codes.
    code += static_cast<char>('0' + random.range(0, kCodeDigits));
  }
  return code;  // the table holds upper-case letters only
}

}  // namespace tarrow
