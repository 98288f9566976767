#pragma once
// `tarrow play`: a person plays in a desktop window, one device against the given backend and
// room server, or against a local party started in this process.
namespace tarrow::app {

/// argv[0] is "play"; returns the process exit code.
int runPlay(int argc, char** argv);

}  // namespace tarrow::app
