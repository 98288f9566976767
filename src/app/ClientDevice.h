#pragma once
// One device of the client program: an App on real time whose settings live in
// <state folder>/<device>/, pointed at a backend and a room server, with every scene of
// the game registered (menu, loading, layout editor, the course files). The window client, and later the bot drivers, make theirs here.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/App.h"

namespace tarrow::app {

struct DeviceOptions {
  std::string device = "player";
  std::filesystem::path stateFolder = "var";
  std::string backendUrl;    ///< empty: the configured one
  std::string roomsAddress;  ///< HOST:PORT of the "sa" region; empty: the configured one
  TimeMode time = TimeMode::Real;
  bool echoLog = true;
};

std::unique_ptr<App> makeClientDevice(const DeviceOptions& options);

/// Closes what the device holds open outside the process (the room connection) and saves
/// its settings; the App itself is then safe to drop.
void shutDownDevice(App& app);

}  // namespace tarrow::app
