#pragma once
// What a party prints: a progress line per device and phase, and the final table.
#include <ostream>
#include <string>

#include "app/Party.h"

namespace tarrow::app {

/// "[  12.3s] bot2   matchmaking  detail"
std::string progressLine(double seconds, const std::string& device, BotPhase phase, const std::string& detail);

/// The table of a party: one row per device and match, best place first, with the balances
/// before and after as the backend holds them; then one line per failure.
void printPartyTable(std::ostream& out, const PartyReport& report);

}  // namespace tarrow::app
