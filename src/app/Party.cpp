#include "app/Party.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <set>
#include <thread>

#include "app/ClientDevice.h"
#include "app/CustomRooms.h"
#include "app/LocalRegion.h"
#include "app/LocalServers.h"
#include "lobby/Catalogue.h"
#include "lobby/RoomKinds.h"
#include "platform/net/RoomClient.h"
#include "profile/StoredKeys.h"
#include "server/backend/BackendStore.h"
#include "server/rooms/Simulation.h"

namespace tarrow::app {

namespace fs = std::filesystem;

namespace {

// After the last settlement the menu reloads the profile; this lets that answer arrive.
constexpr double kSettleSeconds = 2.0;

/// Whether anything answers HTTP at the URL (any status will do: the server is up).
std::string probeBackend(const std::string& url) {
  CURL* easy = curl_easy_init();
  if (!easy) return "cannot start a web request";
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 5000L);
  CURLcode code = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  if (code != CURLE_OK) return fmt::format("the backend at {} does not answer: {}", url, curl_easy_strerror(code));
  return {};
}

/// Request threads of a started backend: the menu sends a few requests at once, and each of
/// a device's kept-alive connections holds a thread until it closes, so fewer threads than
/// connections leaves a request waiting for a keep-alive to time out.
size_t backendThreads(int devices) { return std::min<size_t>(4 * static_cast<size_t>(devices) + 4, 256); }

/// The course of the devices' ranked rotation (custom mode: none, the course goes on the
/// masters' creation cards).
std::string rankedCourse(const PartyOptions& o) { return o.mode == RoomMode::Custom ? std::string() : o.course; }

/// The devices, their drivers and the loop that steps them, on one of the two clocks.
class PartyWorld {
 public:
  virtual ~PartyWorld() = default;
  virtual App& addDevice(const std::string& device, uint64_t seed) = 0;
  virtual void step() = 0;
  virtual double now() const = 0;
};

class VirtualWorld : public PartyWorld {
 public:
  /// `ticketSecret`: the backend's identity ticket secret when it is known here (empty: the
  /// room server takes user IDs on trust).
  VirtualWorld(const PartyOptions& o, std::string backendUrl, const std::string& ticketSecret)
      : options_(o), backendUrl_(std::move(backendUrl)), sim_(simulationOptions(ticketSecret)) {}
  App& addDevice(const std::string& device, uint64_t seed) override {
    Config config = Config::defaults();
    config.set("backend.url", backendUrl_);
    fs::path folder = options_.stateFolder / "devices" / device;
    fs::create_directories(folder);
    App& app = sim_.addApp(device, {.seed = seed, .settingsFile = folder / "device.settings",
                                    .echoLog = options_.echoDeviceLogs, .config = config});
    registerClientScenes(app);
    prepareBotDevice(app, seed, rankedCourse(options_));
    return app;
  }
  void step() override { sim_.step(); }
  static rooms::SimulationOptions simulationOptions(const std::string& ticketSecret) {
    rooms::SimulationOptions options;
    options.limits = rooms::ServerLimits::fromConfig(Config::defaults());
    options.limits.ticketSecret = ticketSecret;
    return options;
  }
  double now() const override { return sim_.now(); }

 private:
  const PartyOptions& options_;
  std::string backendUrl_;
  rooms::Simulation sim_;
};

class RealWorld : public PartyWorld {
 public:
  /// The n-th device goes to the n-th backend and the n-th room-server node, round each list.
  RealWorld(const PartyOptions& o, std::vector<std::string> backendUrls, std::vector<std::string> roomsAddresses)
      : options_(o), backendUrls_(std::move(backendUrls)), roomsAddresses_(std::move(roomsAddresses)) {}
  ~RealWorld() override {
    for (auto& app : apps_) shutDownDevice(*app);
  }
  App& addDevice(const std::string& device, uint64_t seed) override {
    const size_t n = apps_.size();
    apps_.push_back(makeClientDevice({.device = device,
                                      .stateFolder = options_.stateFolder / "devices",
                                      .backendUrl = backendUrls_[n % backendUrls_.size()],
                                      .roomsAddress = roomsAddresses_[n % roomsAddresses_.size()],
                                      .time = TimeMode::Real,
                                      .echoLog = options_.echoDeviceLogs}));
    prepareBotDevice(*apps_.back(), seed, rankedCourse(options_));
    return *apps_.back();
  }
  void step() override {
    for (auto& app : apps_) app->step();
    if (!apps_.empty()) apps_.front()->clock().waitForNextFrame();
  }
  double now() const override { return apps_.empty() ? 0.0 : apps_.front()->time(); }

 private:
  const PartyOptions& options_;
  std::vector<std::string> backendUrls_, roomsAddresses_;
  std::vector<std::unique_ptr<App>> apps_;
};

/// The servers a party's devices use, and what this process knows of them.
struct PartyServers {
  std::vector<std::string> backendUrls, roomsAddresses;
  std::string ticketSecret;  ///< the started backend's, when a room server core here checks its tickets
  backend::BackendStore* accounts = nullptr;  ///< the started backends' database (none for running ones)
  std::string failure;
};

PartyServers startServers(const PartyOptions& o, LocalServers& local, LocalRegion& region) {
  PartyServers s;
  if (o.nodes > 1) {
    if (s.failure = region.start(o.stateFolder, o.nodes, o.database); !s.failure.empty()) return s;
    s.backendUrls = region.backendUrls();
    s.roomsAddresses = region.nodeAddresses();
    s.accounts = &region.accounts();
    return s;
  }
  if (o.backendUrl.empty()) {
    if (s.failure = local.startBackend(o.stateFolder, o.database, backendThreads(o.bots)); !s.failure.empty()) return s;
    s.backendUrls = {local.backendUrl()};
    s.ticketSecret = local.ticketSecret();
    s.accounts = &local.accounts();
  } else if (s.failure = probeBackend(o.backendUrl); !s.failure.empty()) {
    return s;
  } else {
    s.backendUrls = {o.backendUrl};
  }
  s.roomsAddresses = o.roomsAddresses;
  if (o.realTime && s.roomsAddresses.empty()) {
    if (s.failure = local.startRooms(); !s.failure.empty()) return s;
    s.roomsAddresses = {local.roomsAddress()};
  }
  return s;
}

/// Reward codes for custom masters: minted in the backend started here, as its operator would
/// for a promotion (from the party's seed, so a fresh run mints the same), or those given for
/// a running backend, each handed out once.
std::function<std::string()> rewardCodeSource(const PartyOptions& o, backend::BackendStore* started) {
  if (started)
    return [&store = *started, draws = std::make_shared<Random>(o.seed)] {
      return mintRewardCode(store, *draws);
    };
  return [codes = o.rewardCodes, next = std::make_shared<size_t>(0)] {
    return *next < codes.size() ? codes[(*next)++] : std::string();
  };
}

}  // namespace

bool PartyReport::ok() const {
  if (!failure.empty() || devices.empty()) return false;
  for (const auto& d : devices)
    if (!d.failure.empty()) return false;
  return true;
}

std::string checkPartyCourse(const std::string& scene) {
  App probe;
  const auto& catalogue = probe.shared<Catalogue>();
  const ModGame* entry = catalogue.byScene(scene);
  std::string known;
  for (const ModGame* m : catalogue.modgameRankead)
    if (known.find(m->NameScene) == std::string::npos) known += (known.empty() ? "" : ", ") + m->NameScene;
  if (!entry || std::find(catalogue.modgameRankead.begin(), catalogue.modgameRankead.end(), entry) == catalogue.modgameRankead.end())
    return fmt::format("no ranked course \"{}\" in the catalogue (courses: {})", scene, known);
  return {};
}

int duelPairs(RoomMode mode, int bots) {
  if (mode == RoomMode::Duel) return bots / 2;
  if (mode != RoomMode::Ranked) return 0;  // custom and training rooms take any count
  const int left = bots % roomkinds::rankead.maxPlayers;
  return left == 0 ? 0 : left == 2 ? 1 : 2;  // 3k + 1 devices: two pairs out of the last four
}

std::string checkPartySize(RoomMode mode, int bots) {
  if (mode == RoomMode::Duel && bots % 2)
    return fmt::format("x1 rooms hold 2, so an even count fills them, not {}", bots);
  if (bots < 2) return "at least 2 devices: nobody plays a match alone";
  return {};
}

std::vector<std::string> partyNicknames(int count) {
  static const char* names[] = {"Anna", "Bruna", "Caio", "Duda", "Enzo", "Fabi", "Gabi", "Hugo"};
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    std::string name = names[i % std::size(names)];
    if (i >= static_cast<int>(std::size(names))) name += std::to_string(i / std::size(names) + 1);
    out.push_back(name);
  }
  return out;
}

PartyReport runParty(const PartyOptions& o,
                     const std::function<void(double, const std::string&, BotPhase, const std::string&)>& progress) {
  PartyReport report;
  LocalServers local;
  LocalRegion region;
  PartyServers servers = startServers(o, local, region);
  if (!servers.failure.empty()) {
    report.failure = servers.failure;
    return report;
  }
  std::unique_ptr<PartyWorld> world;
  if (o.realTime || o.nodes > 1) world = std::make_unique<RealWorld>(o, servers.backendUrls, servers.roomsAddresses);
  else world = std::make_unique<VirtualWorld>(o, servers.backendUrls.front(), servers.ticketSecret);

  std::vector<std::string> names = o.nicknames.empty() ? partyNicknames(o.bots) : o.nicknames;
  std::vector<std::string> devices;
  std::set<std::string> newFolders;
  std::vector<std::unique_ptr<BotDriver>> drivers;
  // The last devices pair off in duel rooms: one opens the room, the next one finds it.
  const int firstDuelist = o.bots - 2 * duelPairs(o.mode, o.bots);
  for (int i = 0; i < o.bots; ++i) {
    std::string device = o.devicePrefix + std::to_string(i + 1);
    if (!fs::exists(o.stateFolder / "devices" / device)) newFolders.insert(device);
    App& app = world->addDevice(device, o.seed * 1000 + static_cast<uint64_t>(i) + 1);
    auto driver = std::make_unique<BotDriver>(app, names[i % names.size()], o.matches);
    driver->phaseLimitSeconds = o.phaseLimitSeconds;
    driver->mode = i >= firstDuelist ? RoomMode::Duel : o.mode;
    driver->opensRoom = i >= firstDuelist && (i - firstDuelist) % 2 == 0;
    if (driver->mode == RoomMode::Duel && driver->opensRoom) driver->customCourse = o.course;
    driver->onPhase = [&progress, &world, device](BotPhase phase, const std::string& detail) {
      if (progress) progress(world->now(), device, phase, detail);
    };
    devices.push_back(device);
    drivers.push_back(std::move(driver));
  }
  // Rooms form one at a time, so every room fills with the devices meant for it: a device
  // looks only while no other is looking; a duel is opened only while no room waits for
  // players, its partner looks (with the duel button) once it is open, and ranked devices wait
  // meanwhile.
  for (size_t i = 0; i < drivers.size(); ++i) {
    BotDriver* self = drivers[i].get();
    BotDriver* opener = self->mode == RoomMode::Duel && !self->opensRoom ? drivers[i - 1].get() : nullptr;
    self->mayQueue = [&drivers, self, opener] {
      auto others = [&](auto test) {
        return std::any_of(drivers.begin(), drivers.end(),
                           [&](auto& other) { return other.get() != self && test(*other); });
      };
      if (others([](const BotDriver& d) { return d.queued() && !d.inRoom(); })) return false;
      if (opener) return opener->waitsForPlayers();
      if (self->opensRoom) return !others([](const BotDriver& d) { return d.waitsForPlayers(); });
      return !others([](const BotDriver& d) { return d.opensRoom && d.waitsForPlayers(); });
    };
  }

  if (o.mode == RoomMode::Custom)
    wireCustomRooms(drivers, customRoomGroups(o.bots, o.roomsCount),
                    o.course.empty() ? defaultCustomCourse() : o.course, rewardCodeSource(o, servers.accounts));

  auto allFinished = [&] {
    return std::all_of(drivers.begin(), drivers.end(), [](auto& d) { return d->finished(); });
  };
  while (!allFinished()) {
    if (o.stop && *o.stop) {
      report.failure = "stopped by a signal";
      break;
    }
    if (o.durationSeconds > 0 && world->now() >= o.durationSeconds) {
      report.boundReached = true;
      break;
    }
    world->step();
    for (auto& d : drivers) d->step();
  }
  double end = world->now() + kSettleSeconds;
  while (world->now() < end) world->step();
  report.seconds = world->now();

  backend::BackendStore* store = servers.accounts;
  for (size_t i = 0; i < drivers.size(); ++i) {
    BotDriver& d = *drivers[i];
    DeviceReport r{.device = devices[i], .nickname = d.nickname(), .code = d.accountCode(), .entry = d.entry(),
                   .mode = d.mode, .before = d.before(), .matches = d.matches(),
                   .matchesEndedEarly = d.matchesEndedEarly(), .failure = d.failure()};
    if (!r.failure.empty()) r.failedIn = phaseName(d.failedIn());
    if (r.failure.empty() && !d.finished()) {
      if (report.boundReached) {
        r.cutOffIn = phaseName(d.phase());
      } else {
        r.failure = "unfinished in " + std::string(phaseName(d.phase()));
        r.failedIn = phaseName(d.phase());
      }
    }
    if (store && !r.code.empty()) {
      if (auto account = store->findAccount(r.code))
        r.after = Balances{.coins = account->money, .gems = account->cash, .trophies = account->trophies,
                           .level = account->level};
      // A device cut off on its way back may have its settlement still in flight.
      if (r.failure.empty() && r.cutOffIn.empty() && (!r.after || !(*r.after == d.profileBalances()))) {
        r.failure = "the settled profile is not what the backend holds";
        r.failedIn = "settlement";
      }
    } else if (!r.code.empty()) {
      r.after = d.profileBalances();  // the menu's reload from the backend
    }
    report.devices.push_back(std::move(r));
  }
  world.reset();
  local.stop();
  region.stop();
  // A device that never got an account leaves nothing behind.
  for (const auto& r : report.devices)
    if (r.code.empty() && newFolders.count(r.device)) {
      std::error_code ignored;
      fs::remove_all(o.stateFolder / "devices" / r.device, ignored);
    }
  return report;
}

}  // namespace tarrow::app
