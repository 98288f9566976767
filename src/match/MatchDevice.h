#pragma once
// How this device takes part in matches (app.shared<MatchDevice>()): a bot device runs its
// player from the course's bot route instead of the touch controls, so a match can be played
// with no person.
namespace tarrow {

struct MatchDevice {
  bool bot = false;
};

}  // namespace tarrow
