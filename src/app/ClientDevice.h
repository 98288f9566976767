#pragma once
// One device of the client program: an App on real time whose settings live in
// <state folder>/<device>/, pointed at a backend and a room server, with every scene of
// the game registered (menu, loading, layout editor, the course files). The window client
// and the bot devices of parties and of `tarrow play` make theirs here.
#include <cstdint>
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

/// Registers every scene of the game on a device made elsewhere (a simulation's App);
/// makeClientDevice does it for its own.
void registerClientScenes(App& app);

/// Narrows the device's ranked rotation to one course scene (one that is not in the
/// catalogue leaves the rotation as it is). Ranked rooms carry the course as an index into
/// that rotation, so every device of a room needs the same one.
void rankOnlyCourse(App& app, const std::string& course);

/// Readies a device whose scenes are registered for a BotDriver: its random numbers seeded,
/// its ranked rotation narrowed to `rankedCourse` when one is given, its player run by the
/// course's bot route, and the menu loaded (its first frame is the first draw of the seeded
/// random numbers).
void prepareBotDevice(App& app, uint64_t seed, const std::string& rankedCourse);

/// Closes what the device holds open outside the process (the room connection) and saves
/// its settings; the App itself is then safe to drop.
void shutDownDevice(App& app);

}  // namespace tarrow::app
