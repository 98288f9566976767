#pragma once
// The four kinds of room the lobby makes, by their room property "mod": how each is named
// and sized, whether it is listed and open, which properties the lobby lists and how long a
// player who leaves keeps the place. Also the room code of custom rooms.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/CurrentRoom.h"

namespace tarrow {

class Random;

/// Room property keys the catalogue ties a room to.
namespace roomkeys {
inline constexpr const char* mod = "mod";          ///< the room's kind
inline constexpr const char* mapa = "mapa";        ///< the catalogue index of its course
inline constexpr const char* StartTime = "StartTime";  ///< server ms at which the countdown began
}  // namespace roomkeys

struct RoomKind {
  const char* mod;       ///< value of "mod": "rankead", "custom", "x1", "training"
  int maxPlayers;        ///< 0: from the creation card
  bool isVisible;
  bool isOpen;
  bool listsMapaAndMod;  ///< "mapa" and "mod" are listed in the lobby
  int playerTtlMs;       ///< 0: the service default
};

namespace roomkinds {
inline constexpr RoomKind rankead{"rankead", 3, true, true, true, 0};
inline constexpr RoomKind custom{"custom", 0, false, true, false, 10000};
inline constexpr RoomKind x1{"x1", 2, true, true, true, 0};
inline constexpr RoomKind training{"training", 1, false, false, false, 0};
inline constexpr RoomKind all[] = {rankead, custom, x1, training};
/// The kind a "mod" value names, nullptr for anything else.
const RoomKind* find(std::string_view mod);
}  // namespace roomkinds

/// Creation options of a room of the kind; `maxPlayers` is used when the kind leaves it open.
net::RoomOptions roomOptions(const RoomKind& kind, int mapa, int maxPlayers = 0);

/// "Room " + 10–9999.
std::string rankedRoomName(Random& random);
/// "x1@" + 0–998.
std::string duelRoomName(Random& random);
/// "Room " + 1000–9999.
std::string trainingRoomName(Random& random);
/// With 70 % chance a random index 0 … count − 2, otherwise 0 (so the last entry is never drawn).
int rankedMapa(Random& random, int rankedCount);
/// Size of a custom room for the card's `maxPlayerSelectd`: 3–8 as is, 0–2 give 2, above 8 none.
std::optional<int> customRoomSize(int maxPlayerSelectd);

/// Entry i of the code letter table ("A" … "N", shared with account codes); empty outside it.
std::string letra(int i);
/// Letter–digit–letter–digit, upper case; letters from the table's first 12, digits 0–8.
std::string roomCode(Random& random);
/// Longest room name or code the lobby sends or accepts.
inline constexpr size_t kMaxRoomNameLength = 32;

}  // namespace tarrow
