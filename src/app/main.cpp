// tarrow: the game client. Each subcommand lives in its own file under src/app.
#include <cstring>
#include <iostream>
#include <string_view>

#include "app/BotsCommand.h"
#include "app/ExitCodes.h"
#include "app/PartyCommand.h"
#include "app/PlayCommand.h"
#include "platform/engine/Config.h"

namespace {

struct Subcommand {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* summary;
};

// Both the usage text and the lookup in main read this table, so a new command needs only a row
// here.
constexpr Subcommand kSubcommands[] = {
    {"bots", tarrow::app::runBotsCommand, "bot devices against a running backend and room server (load, soak)"},
    {"party", tarrow::app::runPartyCommand, "bot devices play whole local matches (backend and rooms in this process)"},
    {"play", tarrow::app::runPlay, "a person plays in a window (a local party by default)"},
};

// Returns the usage error code for main's two error paths; the help path ignores it and exits as
// done.
int usage(std::ostream& out) {
  out << "usage: tarrow COMMAND [options]   (tarrow COMMAND --help for its options)\n\ncommands:\n";
  for (const auto& s : kSubcommands) out << "  " << s.name << "\t" << s.summary << "\n";
  return tarrow::app::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // Checked before the command is looked at, so the warnings appear for each command, and none of
  // them stops the run.
  for (const auto& name : tarrow::Config::defaults().unknownEnvironment())
    std::cerr << "tarrow: warning: " << name << " names no setting and is ignored\n";
  if (argc < 2) return usage(std::cerr);
  std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    usage(std::cout);
    return tarrow::app::kExitDone;
  }
  // Shifted by one so the command's name becomes argv[0]: `tarrow play --mute` reaches runPlay
  // with argc 2 and "play" first.
  for (const auto& s : kSubcommands)
    if (command == s.name) return s.run(argc - 1, argv + 1);
  std::cerr << "tarrow: unknown command '" << command << "'\n";
  return usage(std::cerr);
}
