/*
 * Runs a load test from the command line: the options go into a PartyOptions, checks on party size
 * and course turn bad input away with the usage code, and runParty does the playing while a
 * callback may print progress. The report that comes back is folded into totals, lists of
 * latencies and counts per phase, then printed as a summary. Parsing has to come before the state
 * folder, nicknames and device prefix are derived, since those depend on the parsed values.
 */
#include "app/BotsCommand.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <random>

#include "app/CommandLine.h"
#include "app/Party.h"
#include "app/PartyTable.h"

namespace tarrow::app {

namespace {

/// "p50 1.2 / p95 3.4 / max 5.6" of a list of figures.
std::string spread(std::vector<double> values, const char* unit) {
  // On an empty list size() - 1 would wrap around and back() would be undefined.
  if (values.empty()) return "-";
  std::sort(values.begin(), values.end());
  // Nearest rank in the sorted list; the added 0.5 rounds to the closest index. With 4 values p50
  // takes index 2 (1.5 + 0.5) and p95 index 3 (2.85 + 0.5, truncated).
  auto at = [&](double q) { return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5)]; };
  return fmt::format("p50 {:.1f}{} / p95 {:.1f}{} / max {:.1f}{}", at(0.5), unit, at(0.95), unit, values.back(), unit);
}

}  // namespace

int runBotsCommand(int argc, char** argv) {
  PartyOptions o;
  o.realTime = true;
  o.stateFolder = "var/bots";
  // Set before parsing, so --seed replaces it and a run without that option gets a fresh one.
  o.seed = std::random_device{}();
  std::string state = o.stateFolder.string();
  bool progressLines = false;
  CLI::App cli{"Bot devices against a running backend and room server: each registers (or logs in), plays ranked "
               "matches and has them settled; a summary of matches completed, failures by kind and latencies.",
               "tarrow bots"};
  cli.add_option("-n", o.bots, "bot devices (3 per ranked room; the 2 or 4 left over play duels)")->required()->check(CLI::Range(1, 4096));
  cli.add_option("--backend", o.backendUrl, "base URL of the backend (…/seg/cod/)")->required();
  cli.add_option("--rooms", o.roomsAddresses, "HOST:PORT of the room server, or of several nodes of one region (comma-separated: the n-th device connects to the n-th node, round the list)")
      ->required()
      ->delimiter(',');
  cli.add_option("--matches", o.matches, "matches each device plays")->capture_default_str()->check(CLI::Range(1, 1000));
  cli.add_option("--duration", o.durationSeconds, "seconds the run lasts at most; devices still playing then are cut off, which is no failure (0: no bound)")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--course", o.course, "course scene of the ranked rotation (default: the catalogue's rotation)");
  cli.add_option("--seed", o.seed, "seed of the devices' random numbers and nicknames (default: random)");
  cli.add_option("--state", state, "folder of the devices' settings")->capture_default_str();
  cli.add_flag("--progress", progressLines, "a line per device and phase on standard error");
  if (auto code = parseCommandLine(cli, argc, argv)) return *code;
  if (std::string why = checkPartySize(o.mode, o.bots); !why.empty()) {
    std::cerr << "tarrow bots: -n: " << why << "\n";
    return kExitUsage;
  }
  if (!o.course.empty())
    if (std::string why = checkPartyCourse(o.course); !why.empty()) {
      std::cerr << "tarrow bots: " << why << "\n";
      return kExitUsage;
    }
  o.stateFolder = state;
  // Nicknames unique on a shared backend: a tag of the seed, then the device's number.
  std::string tag = fmt::format("{:04x}", o.seed & 0xffff);
  // Seed 0x12345 gives the tag 2345 and the names b2345x1, b2345x2 and so on; seeds with the same
  // low 16 bits give the same names.
  for (int i = 0; i < o.bots; ++i) o.nicknames.push_back(fmt::format("b{}x{}", tag, i + 1));
  o.devicePrefix = "bot" + tag + "-";

  auto progress = [progressLines](double t, const std::string& device, BotPhase phase, const std::string& detail) {
    if (progressLines) std::cerr << progressLine(t, device, phase, detail) << std::endl;
  };
  // The flag is a static, so the pointer stays valid for the whole run; the signal handlers go in
  // here, after the usage checks.
  o.stop = &stopOnSignal();
  PartyReport report = runParty(o, progress);
  // With no device to sum up, the party's own failure text is the whole result.
  if (report.devices.empty()) {
    std::cerr << "tarrow bots: " << report.failure << "\n";
    return kExitFailure;
  }

  int completed = 0, settledDevices = 0, endedEarly = 0;
  std::vector<double> queue, rtt, length;
  std::map<std::string, int> failures, cutOff;
  for (const auto& d : report.devices) {
    if (!d.cutOffIn.empty()) ++cutOff[d.cutOffIn];
    // Matches finished by a device that later failed or was cut off still count.
    completed += static_cast<int>(d.matches.size());
    endedEarly += d.matchesEndedEarly;
    for (const auto& m : d.matches) {
      queue.push_back(m.queueSeconds);
      rtt.push_back(m.roundTripMs);
      length.push_back(m.seconds);
    }
    // A device counts as settled only with neither a failure nor a cut-off phase.
    if (!d.failure.empty()) ++failures[d.failedIn];
    else if (d.cutOffIn.empty()) ++settledDevices;
  }
  // Counted per device, not per room: 6 bots with 2 matches each are expected to reach 12.
  int expected = o.bots * o.matches;
  std::cout << fmt::format("devices: {} ({} settled every match)\n", o.bots, settledDevices);
  // 12 device-matches in 90 s print as 8.0 per minute; a run of zero length prints 0.0 instead of
  // dividing by it.
  std::cout << fmt::format("matches completed: {}/{} device-matches in {:.1f} s ({:.1f} per minute)\n", completed,
                           expected, report.seconds, report.seconds > 0 ? completed * 60.0 / report.seconds : 0.0);
  std::cout << "matchmaking: " << spread(queue, " s") << "\n";
  std::cout << "match length: " << spread(length, " s") << "\n";
  std::cout << "room round trip: " << spread(rtt, " ms") << "\n";
  if (endedEarly > 0)
    std::cout << fmt::format("matches ended early by a lost room connection: {} (played again)\n", endedEarly);
  if (report.boundReached) {
    std::string where;
    for (const auto& [phase, count] : cutOff) where += fmt::format("{}{} in {}", where.empty() ? "" : ", ", count, phase);
    std::cout << fmt::format("stopped at the --duration bound of {:.0f} s{}\n", o.durationSeconds,
                             where.empty() ? "" : "; cut off on their way: " + where);
  }
  if (failures.empty()) std::cout << "failures: none\n";
  for (const auto& [phase, count] : failures) std::cout << fmt::format("failures in {}: {}\n", phase, count);
  // Details per device go to standard error, which keeps standard output to the summary.
  for (const auto& d : report.devices)
    if (!d.failure.empty()) std::cerr << fmt::format("{} ({}): {}\n", d.device, d.nickname, d.failure);
  if (!report.failure.empty()) std::cout << report.failure << "\n";
  return report.ok() ? kExitDone : kExitFailure;
}

}  // namespace tarrow::app
