#pragma once
// `tarrow party`: bot devices play whole ranked matches against a backend and a room server
// started in this process (or running ones), then the table of what happened.
namespace tarrow::app {

/// argv[0] is "party"; returns the process exit code.
int runPartyCommand(int argc, char** argv);

}  // namespace tarrow::app
