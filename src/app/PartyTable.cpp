/*
 * Formats a party for the terminal: one line per phase change while it runs, and a ranked table
 * with failure lines at its end. The table sorts pointers to the device reports, leaving the
 * report itself in device order, and condenses each device's matches into one row.
 */
#include "app/PartyTable.h"

#include <fmt/format.h>

#include <algorithm>

namespace tarrow::app {

namespace {

int wins(const DeviceReport& d) {
  return static_cast<int>(std::count_if(d.matches.begin(), d.matches.end(), [](auto& m) { return m.result == "win"; }));
}

// The member pointer picks which balance to show, so one function serves four columns. A side that
// was never read shows as "?", as in "100 → ?".
std::string change(const std::optional<Balances>& before, const std::optional<Balances>& after, int Balances::*field) {
  auto show = [&](const std::optional<Balances>& b) { return b ? std::to_string((*b).*field) : std::string("?"); };
  return show(before) + " → " + show(after);
}

// Integer division drops the part minute: 125.5 gives 125 / 60 = 2, leaving 125.5 - 120 = 5.5,
// printed as "2:05.5".
std::string clock(double seconds) {
  int whole = static_cast<int>(seconds);
  return fmt::format("{}:{:04.1f}", whole / 60, seconds - whole / 60 * 60);
}

}  // namespace

std::string progressLine(double seconds, const std::string& device, BotPhase phase, const std::string& detail) {
  std::string line = fmt::format("[{:7.1f}s] {:<8} {:<12} {}", seconds, device, phaseName(phase), detail);
  // An empty detail leaves the padding of the phase column behind; the leading bracket guarantees
  // that a non-blank character is found.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

void printPartyTable(std::ostream& out, const PartyReport& report) {
  std::vector<const DeviceReport*> rows;
  for (const auto& d : report.devices) rows.push_back(&d);
  // Most wins first, then the better finishing place of the last match, then the name.
  std::stable_sort(rows.begin(), rows.end(), [](const DeviceReport* a, const DeviceReport* b) {
    if (wins(*a) != wins(*b)) return wins(*a) > wins(*b);
    // No match, or a place of 0, counts as 99 and so sorts behind real places.
    int pa = a->matches.empty() || !a->matches.back().place ? 99 : a->matches.back().place;
    int pb = b->matches.empty() || !b->matches.back().place ? 99 : b->matches.back().place;
    if (pa != pb) return pa < pb;
    return a->nickname < b->nickname;
  });
  // These widths must stay equal to those of the row format below, or the columns drift apart.
  out << fmt::format("{:<6}{:<14}{:<18}{:<16}{:<12}{:<14}{:<10}{}\n", "place", "nickname", "result", "coins", "gems",
                     "trophies", "level", "match time");
  int place = 0;
  for (const DeviceReport* d : rows) {
    std::string results;
    double seconds = 0;
    for (const auto& m : d->matches) {
      results += (results.empty() ? "" : " ") + m.result;
      seconds += m.seconds;
    }
    // A long run is told in counts, so the column stays readable.
    if (d->matches.size() > 3)
      results = fmt::format("{} win / {} lost", wins(*d), static_cast<int>(d->matches.size()) - wins(*d));
    if (results.empty()) results = "-";
    // The mean per match, guarded against dividing by zero: 300 seconds over 2 matches shows
    // "2:30.0".
    std::string time = d->matches.empty() ? "-" : clock(seconds / static_cast<double>(d->matches.size()));
    out << fmt::format("{:<6}{:<14}{:<18}{:<16}{:<12}{:<14}{:<10}{}\n", ++place, d->nickname.empty() ? d->device : d->nickname,
                       results, change(d->before, d->after, &Balances::coins), change(d->before, d->after, &Balances::gems),
                       change(d->before, d->after, &Balances::trophies), change(d->before, d->after, &Balances::level),
                       time);
  }
  // Devices cut off by the time bound carry no failure, so they get no line here.
  for (const DeviceReport* d : rows)
    if (!d->failure.empty()) out << fmt::format("{} ({}): {}\n", d->device, d->nickname, d->failure);
  if (!report.failure.empty()) out << report.failure << "\n";
}

}  // namespace tarrow::app
