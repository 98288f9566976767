/*
 * Turns a command line into PartyOptions, refuses combinations that could not fill rooms or pay
 * for them, runs the party and prints its table. Parsing checks single values; the rules that span
 * several options follow by hand, split between custom rooms and the other modes, and end in a
 * usage error before any server starts. Progress and errors go to standard error, so standard
 * output carries the table. The exit code tells a clean party from a failed one.
 */
#include "app/PartyCommand.h"

#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include <filesystem>
#include <iostream>

#include "app/CommandLine.h"
#include "app/CustomRooms.h"
#include "app/Party.h"
#include "app/PartyTable.h"
#include "lobby/RoomKinds.h"

namespace tarrow::app {

namespace {

/// Custom masters whose devices have no account yet, so nothing to pay a room card with.
std::vector<std::string> freshMasters(const PartyOptions& o) {
  // The first device of each room group is its master. Names must match the ones runParty()
  // builds, prefix plus a number from 1: groups of 4 and 3 give bot1 and bot5. A device folder
  // stands for an existing account, since runParty() removes the new folders of devices that never
  // got one.
  std::vector<std::string> fresh;
  int first = 0;
  for (int size : customRoomGroups(o.bots, o.roomsCount)) {
    std::string device = o.devicePrefix + std::to_string(first + 1);
    if (!std::filesystem::exists(o.stateFolder / "devices" / device)) fresh.push_back(device);
    first += size;
  }
  return fresh;
}

}  // namespace

int runPartyCommand(int argc, char** argv) {
  PartyOptions o;
  std::string mode = "ranked";
  std::string state = o.stateFolder.string();
  int roomsCount = 0;
  bool quiet = false;
  CLI::App cli{"A local party: bot devices go from their first start-up through their matches to the coins and "
               "trophies credited in the menu, against a backend and a room server started here (or running "
               "ones), then print what happened.",
               "tarrow party"};
  auto* bots = cli.add_option("--bots", o.bots, "bot devices (3 per ranked room, 2 per x1 room, up to 8 per custom room, 1 per training room; in ranked mode the 2 or 4 left over play duels)")->capture_default_str()->check(CLI::Range(1, 512));
  cli.add_option("--matches", o.matches, "matches each device plays in a row")->capture_default_str()->check(CLI::Range(1, 1000));
  cli.add_option("--mode", mode, "room kind: ranked, x1 (duel rooms), custom (rooms by code, paid with room cards from the shop) or training")->capture_default_str()->check(CLI::IsMember({"ranked", "custom", "x1", "training"}));
  cli.add_option("--course", o.course, "course scene of the ranked rotation (default: the catalogue's rotation); in custom and x1 rooms the masters' card course (default: the card's first)");
  cli.add_option("--seed", o.seed, "seed of the devices' random numbers")->capture_default_str();
  cli.add_option("--rooms-count", roomsCount, "rooms to fill (sets --bots to 3 per ranked room, 2 per x1 room, 1 per training room; splits --bots into custom rooms)")->check(CLI::Range(1, 170));
  cli.add_flag("--real-time", o.realTime, "real ENet and HTTP at wall-clock speed instead of one virtual clock");
  auto* backend = cli.add_option("--backend", o.backendUrl, "base URL of a running backend (…/seg/cod/)");
  auto* rooms = cli.add_option("--rooms", o.roomsAddresses, "HOST:PORT of a running room server (several, comma-separated: nodes of one region, the devices spread over them)")->delimiter(',');
  // Party start-up looks at the node count first and takes all addresses from the region it
  // starts, so addresses of running servers would be ignored; hence the exclusions.
  cli.add_option("--nodes", o.nodes, "room-server nodes to start: more than 1 starts a region of processes (redis-server, that many tarrow-rooms nodes, two tarrow-backend processes) and spreads the devices over them; plays in real time")
      ->capture_default_str()
      ->check(CLI::Range(1, 16))
      ->excludes(backend)
      ->excludes(rooms);
  cli.add_option("--reward-code", o.rewardCodes, "custom mode with --backend: a reward code worth gems (tarrow-backend admin add-codes --prize 0) for a room master that cannot pay its room card; repeatable")->needs(backend);
  cli.add_option("--db", o.database, "store of the started backend: sqlite:FILE or postgresql://USER@HOST:PORT/DB")->excludes(backend);
  cli.add_option("--state", state, "folder of the local state (device settings, the backend's SQLite file)")->capture_default_str();
  cli.add_flag("--quiet", quiet, "no progress lines, only the table");
  cli.add_flag("--device-logs", o.echoDeviceLogs, "the devices' own logs on standard error");
  if (auto code = parseCommandLine(cli, argc, argv)) return *code;
  auto usage = [](const std::string& why) {
    std::cerr << "tarrow party: " << why << "\n";
    return kExitUsage;
  };
  if (backend->count() != rooms->count()) return usage("--backend and --rooms go together");
  // Parsing has already limited the names, so "ranked" is the one left over and keeps the default
  // mode.
  if (mode == "x1") o.mode = RoomMode::Duel;
  if (mode == "custom") o.mode = RoomMode::Custom;
  if (mode == "training") o.mode = RoomMode::Training;
  // Set before the custom checks, because freshMasters() looks for device folders under it.
  o.stateFolder = state;
  if (o.mode == RoomMode::Custom) {
    if (std::string why = checkCustomRooms(o.bots, roomsCount); !why.empty()) return usage(why);
    // Also needed before freshMasters(): the number of rooms decides how the bots are grouped and
    // so which devices are masters. Zero means as few rooms as hold them.
    o.roomsCount = roomsCount;
    if (!o.course.empty())
      if (std::string why = checkCustomCourse(o.course); !why.empty()) return usage(why);
    // A backend started here mints its own reward codes, but a running one can only use those
    // given. One code is needed for each fresh master: two new masters with one code are refused,
    // while masters with a device folder need none.
    if (!o.backendUrl.empty())
      if (auto fresh = freshMasters(o); fresh.size() > o.rewardCodes.size())
        return usage(fmt::format("--mode custom against a running backend: {} room master(s) without an account "
                                 "cannot pay a room card; give as many --reward-code (admin add-codes --prize 0)",
                                 fresh.size()));
  } else {
    // Zero means the option was not given, as its range starts at 1. Both options would set the
    // number of devices here, so only one may appear.
    if (roomsCount && bots->count()) return usage("--rooms-count sets --bots outside custom rooms; give one of them");
    const int roomSize = o.mode == RoomMode::Duel       ? roomkinds::x1.maxPlayers
                         : o.mode == RoomMode::Training ? roomkinds::training.maxPlayers
                                                        : roomkinds::rankead.maxPlayers;
    // Four ranked rooms of 3 make 12 bots. This product skips the range check on --bots, but the
    // largest, 170 rooms of 3, is 510 and stays within its limit of 512.
    if (roomsCount) o.bots = roomsCount * roomSize;
    // Training is left out because one device fills such a room, while checkPartySize() refuses a
    // party of one.
    if (o.mode != RoomMode::Training)
      if (std::string why = checkPartySize(o.mode, o.bots); !why.empty()) return usage("--bots: " + why);
    // In duel rooms the course goes to the device that opens the room, as a creation card's
    // course, so it is checked like a custom one and not against the ranked rotation.
    if (!o.course.empty() && o.mode == RoomMode::Duel)
      if (std::string why = checkCustomCourse(o.course); !why.empty()) return usage(why);
    if (!o.course.empty() && o.mode == RoomMode::Training)
      return usage("--course picks the ranked rotation; a training room always plays the training course");
    if (!o.course.empty() && o.mode == RoomMode::Ranked)
      if (std::string why = checkPartyCourse(o.course); !why.empty()) return usage(why);
  }
  if (!o.roomsAddresses.empty() || o.nodes > 1) o.realTime = true;  // room-server processes are reached over ENet

  auto progress = [quiet](double t, const std::string& device, BotPhase phase, const std::string& detail) {
    if (!quiet) std::cerr << progressLine(t, device, phase, detail) << std::endl;
  };
  // runParty() polls this flag before each step, so a signal ends the loop and the devices'
  // results so far are still reported.
  o.stop = &stopOnSignal();
  PartyReport report = runParty(o, progress);
  // No devices means the servers did not start, so there is only the reason to print. Once devices
  // exist, even a failed party gets its table.
  if (report.devices.empty()) {
    std::cerr << "tarrow party: " << report.failure << "\n";
    return kExitFailure;
  }
  printPartyTable(std::cout, report);
  return report.ok() ? kExitDone : kExitFailure;
}

}  // namespace tarrow::app
