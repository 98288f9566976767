#pragma once
// Templates the match creates on the room service: the networked player character, and the
// one qualification races use (the second controller on the same movement kit).
namespace tarrow {

class App;

inline constexpr const char* kPlayerPrefab = "Player";
inline constexpr const char* kQualifyPlayerPrefab = "PlayerQualify";
/// The HUD text that shows the own player's round trip ("Ping:N").
inline constexpr const char* kHudPingPath = "Canvas/Canvas_NextTimerStart/Ping";

void registerMatchPrefabs(App& app);

}  // namespace tarrow
