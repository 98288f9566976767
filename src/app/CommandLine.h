#pragma once
// Parsing a subcommand's options: --help prints and succeeds, anything else is one line on
// standard error naming the problem, and the usage exit code.
#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <iostream>
#include <optional>

#include "app/ExitCodes.h"

namespace tarrow::app {

/// Parses; an exit code when the command should end here (help shown or a usage error).
inline std::optional<int> parseCommandLine(CLI::App& cli, int argc, char** argv) {
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    cli.exit(e);
    return kExitDone;
  } catch (const CLI::ParseError& e) {
    std::cerr << cli.get_name() << ": " << e.what() << "\n";
    return kExitUsage;
  }
  return std::nullopt;
}

/// A flag that SIGINT and SIGTERM set from now on, so a long run ends cleanly.
inline const std::atomic<bool>& stopOnSignal() {
  static std::atomic<bool> stopped{false};
  auto handler = [](int) { stopped = true; };
  std::signal(SIGINT, handler);
  std::signal(SIGTERM, handler);
  return stopped;
}

}  // namespace tarrow::app
