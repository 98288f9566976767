#pragma once
// The jingle a player hears when their match ends, won or lost, whichever controller drives it.
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"

namespace tarrow {

inline constexpr const char* kWinJingle = "win_jingle";
inline constexpr const char* kLoseJingle = "lose_jingle";

inline void playResultJingle(App& app, bool win) { interfaceSounds(app).playOneShot(win ? kWinJingle : kLoseJingle); }

}  // namespace tarrow
