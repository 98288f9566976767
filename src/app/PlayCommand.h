#pragma once
// `tarrow play`: a person plays in a desktop window, one device against the given backend and
// room server, or against a local party started in this process: the same embedded servers
// as `tarrow party`, and bot devices that keep queueing for ranked rooms so the player's room
// fills and its match starts.
#include <memory>
#include <string>
#include <vector>

#include "app/BotDriver.h"
#include "app/ClientDevice.h"
#include "platform/engine/Log.h"

namespace tarrow::app {

/// The players a ranked room takes: the person and the bots that fill it.
constexpr int kRankedRoomPlayers = 3;

/// Bot devices beside the player's window, each driven by the party's BotDriver through
/// ranked match after ranked match. Their settings live in <state folder>/bots/<bot n>/, so a
/// later run logs the same accounts in. A bot whose road fails (a room server that does not
/// answer, a match left early) says why in the log and starts over from the menu.
class PlayBots {
 public:
  /// `like` gives the servers, the state folder and the clock; `course` non-empty narrows the
  /// bots' ranked rotation to that course scene.
  PlayBots(const DeviceOptions& like, int count, const std::string& course = {});
  ~PlayBots();
  PlayBots(const PlayBots&) = delete;
  PlayBots& operator=(const PlayBots&) = delete;

  /// One frame of every bot device, then its driver.
  void step();

  const std::vector<std::unique_ptr<BotDriver>>& drivers() const { return drivers_; }
  App& device(size_t i) { return *devices_[i]; }
  /// How many times a bot has started over.
  int restarts() const { return restarts_; }
  const Log& log() const { return log_; }

 private:
  void drive(size_t i);

  Log log_{"party-bots"};
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<App>> devices_;
  std::vector<std::unique_ptr<BotDriver>> drivers_;
  int restarts_ = 0;
};

/// argv[0] is "play"; returns the process exit code.
int runPlay(int argc, char** argv);

}  // namespace tarrow::app
