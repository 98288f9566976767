#pragma once
// Templates the match creates on the room service: the networked player character.
namespace tarrow {

class App;

inline constexpr const char* kPlayerPrefab = "Player";

void registerMatchPrefabs(App& app);

}  // namespace tarrow
