/*
 * Runs one device in a desktop window, with bot devices beside it when the servers are local too.
 * runPlay checks the command line, starts local servers if no backend was given, then builds the
 * device, its sound, the window, the bots and the optional tour. From there the window's loop
 * drives the rest: its after-frame hook steps PlayBots, then the Tour. One failure string links
 * the stages from the sound on: the next goes ahead only while it is empty, and the teardown
 * follows either way.
 */
#include "app/PlayCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iostream>
#include <limits>
#include <random>

#include "app/CustomRooms.h"
#include "app/ExitCodes.h"
#include "app/GameSound.h"
#include "app/LocalServers.h"
#include "app/Party.h"
#include "app/Tour.h"
#include "match/MatchDevice.h"
#include "platform/engine/Random.h"
#include "platform/net/NetAddress.h"
#include "platform/net/RoomClient.h"
#include "platform/render/DesktopShell.h"
#include "server/backend/BackendStore.h"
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
  int bots = kRankedRoomPlayers - 1;
  std::string course;
  std::string tour;
  SoundChoice sound;
};

// The tour's own device starts as a new player's phone does, so it meets the first-run screens.
constexpr const char* kTourDevice = "tour";
// The tour's races are on one short course, so its walk stays a few minutes long.
constexpr const char* kTourCourse = "JungleTraining";

// A bot of the local party plays for as long as the window is open, and may wait in its room
// for the person as long as the person likes.
constexpr int kEndlessMatches = std::numeric_limits<int>::max();
constexpr double kNoPhaseLimit = std::numeric_limits<double>::infinity();

/// The walk of --tour DIR on the window's device: the script from the assets, the device's
/// runner on the course's bot route, reward codes made on the local backend. Null, with
/// `failure` set, when the script cannot be read.
std::unique_ptr<Tour> startTour(App& app, render::DesktopShell& shell, const std::string& dir, LocalServers& local,
                                std::string& failure) {
  std::vector<TourStep> steps;
  failure = Tour::load(app.assetsDir() / "tour" / "tour.json", steps);
  if (!failure.empty()) return nullptr;
  app.shared<MatchDevice>().bot = true;
  Tour::Operator op;
  // std::function copies its target, so the generator sits behind a shared_ptr: copies draw from
  // one sequence instead of repeating each other's numbers. Both lambdas hold `local` by
  // reference, so the servers object has to outlive the tour.
  op.mintCode = [&local, draws = std::make_shared<Random>(std::random_device{}())](int prize) {
    return mintRewardCode(local.accounts(), *draws, prize);
  };
  op.operate = [&local](const std::string& account, const nlohmann::json& change) -> std::string {
    backend::BackendStore& store = local.accounts();
    if (change.contains("exp")) {
      backend::BalanceCorrection correction{.exp = change["exp"].get<int64_t>(), .reason = "the tour's account"};
      if (store.setBalances(account, correction) != backend::SetBalancesResult::Set) return "no account " + account;
    }
    if (change.contains("mail")) {
      const nlohmann::json& letter = change["mail"];
      backend::MailMessage message{letter.value("sender", ""), letter.value("title", ""), letter.value("body", "")};
      if (!store.addMail(account, message)) return "no account " + account + " for the mail";
    }
    return {};
  };
  return std::make_unique<Tour>(app, shell, dir, std::move(steps), std::move(op));
}

/// Empty when the tour walked to its end (and says so), else why it did not.
std::string tourOutcome(const Tour& tour, const std::string& dir) {
  // A failed tour also counts as finished(), so the failure is asked for first; after that, not
  // finished means the window's loop ended before the walk did.
  if (!tour.failure().empty()) return tour.failure();
  if (!tour.finished()) return "the tour was stopped";
  // Every "screen" step writes its picture: fewer means the walk and its script disagree.
  if (tour.screensWritten() != tour.screensInScript())
    return "the tour wrote " + std::to_string(tour.screensWritten()) + " of its script's " +
           std::to_string(tour.screensInScript()) + " screens";
  std::cerr << "tarrow play: the tour wrote " << tour.screensWritten() << " of its script's " << tour.screensInScript()
            << " screens to " << dir << "\n";
  return {};
}

}  // namespace

// Each bot gets a copy of `like` under its own name: with state folder var and a count of 2, bot1
// and bot2 under var/bots. The server addresses carry over unchanged.
PlayBots::PlayBots(const DeviceOptions& like, int count, const std::string& course)
    : names_(partyNicknames(count)) {
  log_.setEcho(true);  // beside the window's own log lines
  log_.setCapacity(1000);
  std::random_device seeds;
  for (int i = 0; i < count; ++i) {
    DeviceOptions o = like;
    o.device = "bot" + std::to_string(i + 1);
    o.stateFolder = like.stateFolder / "bots";
    o.echoLog = false;
    auto app = makeClientDevice(o);
    prepareBotDevice(*app, seeds(), course);
    devices_.push_back(std::move(app));
    // An empty slot first, because drive() assigns by index. It also dereferences devices_[i], so
    // the device has to be stored before the call.
    drivers_.emplace_back();
    drive(devices_.size() - 1);
  }
}

PlayBots::~PlayBots() {
  drivers_.clear();
  for (auto& app : devices_) shutDownDevice(*app);
}

void PlayBots::drive(size_t i) {
  auto driver = std::make_unique<BotDriver>(*devices_[i], names_[i], kEndlessMatches);
  driver->phaseLimitSeconds = kNoPhaseLimit;
  // One bot at a time looks for a room, so the bots gather in one room instead of each
  // opening its own.
  BotDriver* self = driver.get();
  // With bot1 queued but not yet in a room, bot2 is refused; once bot1 is in its room, bot2 may
  // queue. The null test covers a slot whose driver is not set yet.
  driver->mayQueue = [this, self] {
    return std::none_of(drivers_.begin(), drivers_.end(), [self](auto& other) {
      return other && other.get() != self && other->queued() && !other->inRoom();
    });
  };
  drivers_[i] = std::move(driver);
}

void PlayBots::step() {
  for (auto& app : devices_) app->step();
  for (size_t i = 0; i < drivers_.size(); ++i) {
    drivers_[i]->step();
    if (drivers_[i]->phase() != BotPhase::Failed) continue;
    App& app = *devices_[i];
    // Logged first, since drive(i) below destroys the driver whose phase and failure are quoted.
    // The device is kept and only gets a new driver.
    log_.warningf("{} failed in {}: {}; it starts over from the menu", app.device(),
                  phaseName(drivers_[i]->failedIn()), drivers_[i]->failure());
    if (auto* rooms = app.findShared<net::RoomClient>()) rooms->disconnect();
    app.scenes().load(kLobySceneName);
    drive(i);
    ++restarts_;
  }
}

// The option checks all come before the first side effect, so a mistyped command deletes no folder
// and starts no server.
int runPlay(int argc, char** argv) {
  PlayOptions o;
  CLI::App cli{"A person plays Tarrow in a window: one device against a local party (the default) "
               "or against a deployment (--backend and --rooms).",
               "tarrow play"};
  auto* backend = cli.add_option("--backend", o.backend, "base URL of the account backend (…/seg/cod/)");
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
  cli.add_option("--bots", o.bots, "bot devices of the local party (they fill ranked rooms of 3)")
      ->capture_default_str()
      ->check(CLI::Range(0, 64))
      ->excludes(backend);
  cli.add_option("--course", o.course, "the local party's ranked rooms play this course scene only")->excludes(backend);
  cli.add_option("--tour", o.tour, "walk every screen from a first run on, writing DIR/<screen>.png, then exit")
      ->excludes(backend)
      ->excludes(shot);
  auto* audioOut = cli.add_option("--audio-out", o.sound.wavFile, "write the sound to FILE.wav (16-bit PCM) instead of the sound device");
  cli.add_flag("--mute", o.sound.mute, "play no sound")->excludes(audioOut);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit() prints the help or the error and gives 0 for --help; every other parser code is
    // folded into the one usage code.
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
  if (!o.course.empty())
    if (std::string why = checkPartyCourse(o.course); !why.empty()) {
      std::cerr << "tarrow play: " << why << "\n";
      return kExitUsage;
    }
  if (!o.rooms.empty() && !net::parseAddress(o.rooms)) {
    std::cerr << "tarrow play: --rooms wants HOST:PORT, got " << o.rooms << "\n";
    return kExitUsage;
  }

  // Only this device's folder goes, var/tour by default; the local backend keeps its accounts. A
  // --device given with --tour is overridden, which keeps the deletion off a player's own
  // settings. A folder that does not exist yet is no error to remove_all.
  if (!o.tour.empty()) {
    o.device = kTourDevice;
    if (o.course.empty()) o.course = kTourCourse;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(o.stateFolder) / kTourDevice, ec);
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
  }

  auto app = makeClientDevice(device);
  if (!o.course.empty()) rankOnlyCourse(*app, o.course);
  std::string failure;
  std::unique_ptr<audio::Mixer> sound = startGameSound(*app, o.sound, failure);
  if (failure.empty()) {
    // The shell is built on the app, and the tour on both, so this block ends their lives before
    // the app is shut down below. The bots go with it, while the local servers still run.
    render::DesktopShell shell(*app);
    failure = shell.open({.width = o.width, .height = o.height, .fullscreen = o.fullscreen});
    if (failure.empty()) {
      // The bots come up with the window, so a failure to open one leaves no accounts behind.
      std::unique_ptr<PlayBots> bots;
      if (o.backend.empty() && o.bots > 0) bots = std::make_unique<PlayBots>(device, o.bots, o.course);
      std::unique_ptr<Tour> tour = o.tour.empty() ? nullptr : startTour(*app, shell, o.tour, local, failure);
      // When the tour's script cannot be read, the bots are dropped, no scene is loaded and the
      // window's loop is skipped.
      if (!failure.empty()) bots.reset();
      else app->scenes().load(kLobySceneName);
      // run takes a single stop flag, but a tour ends on its own finish or on a signal, so the
      // hook merges both into this one after each frame.
      std::atomic<bool> tourOver{false};
      if (failure.empty()) failure = shell.run({.screenshot = o.screenshot,
                           .screenshotAfterSeconds = o.after,
                           .stop = tour ? &tourOver : &stopSignalled,
                           .afterFrame = [&] {
                             if (bots) bots->step();
                             if (!tour) return;
                             tour->afterFrame();
                             tourOver = tour->finished() || stopSignalled;
                           }});
      if (tour && failure.empty()) failure = tourOutcome(*tour, o.tour);
    }
  }
  // Taken down in the reverse of the order they were started: the sound was built on the app, and
  // the app is a client of the servers, so those stop last. stop() is also reached when --backend
  // was given and no local server was started.
  sound.reset();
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
