#include "app/PlayCommand.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <iostream>

#include "app/ClientDevice.h"
#include "app/ExitCodes.h"
#include "app/LocalServers.h"
#include "platform/net/NetAddress.h"
#include "platform/render/DesktopShell.h"
#include "scenes/LobyScene.h"

namespace tarrow::app {

namespace {

std::atomic<bool> stopSignalled{false};

void onStopSignal(int) { stopSignalled = true; }

struct PlayOptions {
  std::string backend;
  std::string rooms;
  std::string stateFolder = "var";
  std::string device = "player";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::string screenshot;
  double after = 3.0;
};

}  // namespace

int runPlay(int argc, char** argv) {
  PlayOptions o;
  CLI::App cli{"A person plays Tarrow in a window: one device against a local party (the default) "
               "or against a deployment (--backend and --rooms).",
               "tarrow play"};
  cli.add_option("--backend", o.backend, "base URL of the account backend (…/seg/cod/)");
  cli.add_option("--rooms", o.rooms, "HOST:PORT of the room server");
  cli.add_option("--width", o.width, "window width in pixels")->capture_default_str()->check(CLI::Range(200, 8192));
  cli.add_option("--height", o.height, "window height in pixels")->capture_default_str()->check(CLI::Range(150, 8192));
  cli.add_flag("--fullscreen", o.fullscreen, "fill the primary monitor");
  auto* shot = cli.add_option("--screenshot", o.screenshot, "write a PNG of the window to FILE and exit");
  cli.add_option("--after", o.after, "seconds to run before the screenshot")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber)
      ->needs(shot);
  cli.add_option("--state", o.stateFolder, "folder of the local state (device settings, local backend)")
      ->capture_default_str();
  cli.add_option("--device", o.device, "name of this device's settings folder")->capture_default_str();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = cli.exit(e);
    return code == 0 ? kExitDone : kExitUsage;
  }
  if (o.backend.empty() != o.rooms.empty()) {
    std::cerr << "tarrow play: --backend and --rooms go together (neither: a local party)\n";
    return kExitUsage;
  }
  if (!o.backend.empty() && o.backend.rfind("http://", 0) != 0 && o.backend.rfind("https://", 0) != 0) {
    std::cerr << "tarrow play: --backend wants an http:// or https:// URL, got " << o.backend << "\n";
    return kExitUsage;
  }
  if (!o.rooms.empty() && !net::parseAddress(o.rooms)) {
    std::cerr << "tarrow play: --rooms wants HOST:PORT, got " << o.rooms << "\n";
    return kExitUsage;
  }

  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);

  LocalServers local;
  DeviceOptions device{.device = o.device, .stateFolder = o.stateFolder, .backendUrl = o.backend, .roomsAddress = o.rooms};
  if (o.backend.empty()) {
    if (std::string error = local.start(o.stateFolder); !error.empty()) {
      std::cerr << "tarrow play: " << error << "\n";
      return kExitFailure;
    }
    device.backendUrl = local.backendUrl();
    device.roomsAddress = local.roomsAddress();
    // The local party's bot devices join here, against the same two servers.
  }

  auto app = makeClientDevice(device);
  std::string failure;
  {
    render::DesktopShell shell(*app);
    failure = shell.open({.width = o.width, .height = o.height, .fullscreen = o.fullscreen});
    if (failure.empty()) {
      app->scenes().load(kLobySceneName);
      failure = shell.run({.screenshot = o.screenshot, .screenshotAfterSeconds = o.after, .stop = &stopSignalled});
    }
  }
  shutDownDevice(*app);
  app.reset();
  local.stop();
  if (!failure.empty()) {
    std::cerr << "tarrow play: " << failure << "\n";
    return kExitFailure;
  }
  return kExitDone;
}

}  // namespace tarrow::app
