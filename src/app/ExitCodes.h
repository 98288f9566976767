#pragma once
// Exit codes shared by every subcommand of the client program.
namespace tarrow::app {

constexpr int kExitDone = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

}  // namespace tarrow::app
