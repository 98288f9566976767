#pragma once
// `tarrow bots`: bot devices against a backend and a room server that run elsewhere (load and
// soak tests), bounded in count and time, then a summary.
namespace tarrow::app {

/// argv[0] is "bots"; returns the process exit code.
int runBotsCommand(int argc, char** argv);

}  // namespace tarrow::app
