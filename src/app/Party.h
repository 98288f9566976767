#pragma once
// A party: bot devices that each take the whole road through the game (start-up, account,
// lobby, the matches of its room mode, settlement) against a backend and a room service, either
// ones started here (the backend on SQLite under the state folder, the room server core on the
// devices' virtual clock or on ENet, or a region of server processes) or running ones given by
// address. `tarrow party` and
// `tarrow bots` are two ways of printing one.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/BotDriver.h"

namespace tarrow::app {

struct PartyOptions {
  int bots = 3;
  int matches = 1;
  RoomMode mode = RoomMode::Ranked;
  uint64_t seed = 1;
  bool realTime = false;
  std::string backendUrl;    ///< empty: a backend started here
  /// HOST:PORT of the room-server nodes the devices connect to, the n-th device to the n-th
  /// node round the list (nodes of one region still meet their devices in rooms); empty: a
  /// room server started here.
  std::vector<std::string> roomsAddresses;
  /// Room-server nodes started here: 1, in this process (or on the devices' virtual clock); more,
  /// a region of processes (LocalRegion: Redis, that many nodes, two backends) the devices are
  /// spread over.
  int nodes = 1;
  std::string database;      ///< the started backend's store; empty: SQLite under the state folder
  std::filesystem::path stateFolder = "var/party";
  std::string course;  ///< non-empty: the devices' ranked rotation holds this course scene only
                       ///< (custom mode: the course the masters' creation cards start)
  int roomsCount = 0;  ///< custom mode: rooms the bots split into (0: as few as hold them)
  std::vector<std::string> rewardCodes;  ///< custom mode against a running backend: codes for the masters
  std::string devicePrefix = "bot";  ///< device folders are <prefix><n>
  std::vector<std::string> nicknames;  ///< typed at registration, one per device
  double phaseLimitSeconds = 600;  ///< a device stuck longer in one phase fails
  /// The run ends here even with matches left (a soak test's length); 0: no bound. Devices
  /// still on their road then are cut off, which is no failure.
  double durationSeconds = 0;
  bool echoDeviceLogs = false;
  const std::atomic<bool>* stop = nullptr;  ///< set (by a signal): the party ends where it stands
};

/// One device at the end of a party.
struct DeviceReport {
  std::string device, nickname, code, entry;
  RoomMode mode = RoomMode::Ranked;  ///< the rooms it played in (a ranked party's last devices play duels)
  std::optional<Balances> before;
  std::optional<Balances> after;  ///< read back from the backend (or the device's reload of it)
  std::vector<MatchRecord> matches;
  int matchesEndedEarly = 0;  ///< matches a lost room connection ended early (played again)
  std::string failure;  ///< empty when every match ended and was settled on the backend
  std::string failedIn;  ///< the phase it failed in
  std::string cutOffIn;  ///< the phase the run's time bound found it in (empty: it got to the end)
};

struct PartyReport {
  std::vector<DeviceReport> devices;
  std::string failure;  ///< a failure of the party itself (servers, a stop signal)
  bool boundReached = false;  ///< the run ended at its time bound
  double seconds = 0;   ///< game time the party took
  bool ok() const;
};

/// Why a course scene cannot be a party's course (empty: it can).
std::string checkPartyCourse(const std::string& scene);

/// How many of a party's devices meet in pairs in duel rooms. Ranked rooms hold three, so
/// when the count is no multiple of three the last two or four devices play duels instead:
/// every count from two up fills its rooms.
int duelPairs(RoomMode mode, int bots);

/// Why a party of `bots` devices in `mode` rooms cannot fill its rooms (empty: it can).
std::string checkPartySize(RoomMode mode, int bots);

/// The default nicknames of a party's bots.
std::vector<std::string> partyNicknames(int count);

/// Runs the party; progress lines go to `progress` (device, phase, detail).
PartyReport runParty(const PartyOptions& options,
                     const std::function<void(double, const std::string&, BotPhase, const std::string&)>& progress);

}  // namespace tarrow::app
