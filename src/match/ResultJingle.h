#pragma once
// The jingle a player hears when their match ends, won or lost, whichever controller drives it:
// once a match, though the result may be written again (an eliminated player who later sees
// the winner named, leaving the course).
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"

namespace tarrow {

inline constexpr const char* kWinJingle = "win_jingle";
inline constexpr const char* kLoseJingle = "lose_jingle";

struct ResultJingleHeard {
  bool heard = false;
};

inline void playResultJingle(App& app, bool win) {
  auto& once = app.sceneShared<ResultJingleHeard>();
  if (once.heard) return;
  once.heard = true;
  interfaceSounds(app).playOneShot(win ? kWinJingle : kLoseJingle);
}

}  // namespace tarrow
