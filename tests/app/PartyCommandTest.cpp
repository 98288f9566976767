// `tarrow party` and `tarrow bots` as a person runs them: the real program, its own backend and
// room server (or ones this test starts as processes), the table it prints checked against
// the backend's rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include <httplib.h>

#include "app/ChildProcess.h"
#include "fixtures/Programs.h"
#include "fixtures/RoomsProcess.h"
#include "platform/engine/Log.h"
#include "platform/store/SettingsStore.h"
#include "profile/StoredKeys.h"
#include "server/backend/BackendStore.h"

namespace tarrow::test {
namespace {

namespace fs = std::filesystem;

/// A state folder of its own for each run, removed afterwards.
struct StateFolder {
  fs::path path;
  StateFolder() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("tarrow-party-" + std::to_string(rd()) + std::to_string(rd()));
  }
  ~StateFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

/// A row of the final table (one match per device).
struct Row {
  int place = 0;
  std::string nickname, result;
  int coinsBefore = 0, coinsAfter = 0, gemsBefore = 0, gemsAfter = 0, trophiesBefore = 0, trophiesAfter = 0;
};

std::vector<Row> tableOf(const std::string& out) {
  std::vector<Row> rows;
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::istringstream cells(line);
    Row r;
    std::string arrow;
    if (cells >> r.place >> r.nickname >> r.result >> r.coinsBefore >> arrow >> r.coinsAfter >> r.gemsBefore >> arrow >> r.gemsAfter >>
        r.trophiesBefore >> arrow >> r.trophiesAfter)
      rows.push_back(r);
  }
  return rows;
}

ProgramRun party(const fs::path& state, std::vector<std::string> args) {
  args.insert(args.begin(), {"party", "--state", state.string()});
  return runProgram(buildProgram("tarrow"), args);
}

/// Each device's account code, by nickname, from its stored settings.
std::map<std::string, std::string> accountCodes(const fs::path& state) {
  std::map<std::string, std::string> codes;
  Log quiet;
  for (const auto& device : fs::directory_iterator(state / "devices")) {
    SettingsStore stored(device.path() / "device.settings", quiet);
    codes[stored.getString(keys::name)] = stored.getString(keys::cod);
  }
  return codes;
}

/// A backend and a room server run as processes, as a deployment runs them.
struct StartedServers {
  StateFolder state;
  BackgroundProgram backend{buildProgram("tarrow-backend"),
                            {"--listen", "127.0.0.1:0", "--db", "sqlite:" + (state.path / "server.db").string()},
                            "serving "};
  RoomsProcess rooms;
  ::testing::AssertionResult ready() {
    if (!backend.ready()) return ::testing::AssertionFailure() << backend.log();
    if (!rooms.ready()) return ::testing::AssertionFailure() << rooms.log();
    return ::testing::AssertionSuccess();
  }
};

// A race course: the room server settles its one first finisher.
const std::vector<std::string> kSeven{"--bots", "3", "--seed", "7", "--course", "JungleTraining", "--quiet"};

TEST(PartyCommand, ARankedMatchIsSettledOnTheBackendAndTheSameSeedPlaysTheSameAgain) {
  StateFolder first, second;
  ProgramRun run = party(first.path, kSeven);
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  std::vector<Row> rows = tableOf(run.out);
  ASSERT_EQ(rows.size(), 3u) << run.out;
  int winners = 0;
  for (const Row& r : rows) winners += r.result == "win";
  EXPECT_EQ(winners, 1) << run.out;
  EXPECT_EQ(rows.front().result, "win");

  {
    auto opened = backend::BackendStore::open("sqlite:" + (first.path / "backend.db").string(), 1);
    ASSERT_TRUE(opened.store) << opened.error;
    auto codes = accountCodes(first.path);
    for (const Row& r : rows) {
      auto account = opened.store->findAccount(codes[r.nickname]);
      ASSERT_TRUE(account) << r.nickname;
      EXPECT_EQ(account->money, r.coinsAfter) << r.nickname;
      EXPECT_EQ(account->trophies, r.trophiesAfter) << r.nickname;
      EXPECT_EQ(r.coinsAfter - r.coinsBefore, 250) << "a ranked match pays every player";
      EXPECT_EQ(r.trophiesAfter - r.trophiesBefore, r.result == "win" ? 5 : 1) << r.nickname;
      auto ledger = opened.store->ledger(codes[r.nickname], 10);
      ASSERT_TRUE(ledger);
      EXPECT_FALSE(ledger->empty()) << "the credit went through the backend's ledger";
    }
  }

  ProgramRun again = party(second.path, kSeven);
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.out, run.out) << "a fresh party with the same seed plays the same match";

  ProgramRun returning = party(first.path, {"--bots", "3", "--seed", "7", "--course", "JungleTraining"});
  ASSERT_EQ(returning.exitCode, 0) << returning.err;
  EXPECT_EQ(returning.err.find("registration"), std::string::npos) << returning.err;
  for (const Row& r : rows) {
    EXPECT_NE(returning.err.find("login as " + r.nickname), std::string::npos) << r.nickname;
    bool found = false;
    for (const Row& later : tableOf(returning.out))
      if (later.nickname == r.nickname) {
        found = true;
        EXPECT_EQ(later.coinsBefore, r.coinsAfter) << "the second run starts where the first left the account";
      }
    EXPECT_TRUE(found) << r.nickname;
  }
}

TEST(PartyCommand, OtherRoomModesAreSettledOnTheBackend) {
  // What a custom master's shopping leaves on its account besides the match: a reward code of
  // 550 gems, a coin pack of 2500 coins for 100 of them, a room card for 1000 coins.
  const std::map<std::string, std::pair<int, int>> masterAnna{{"Anna", {1500, 450}}};
  struct Case {
    std::vector<std::string> args;
    size_t rows;
    int rooms;
    int winCoins, winGems, lossCoins, lossGems;  // what one match pays each side (-1: rooms of both kinds)
    std::map<std::string, std::pair<int, int>> shopping;  // coins and gems on top, by nickname
    bool replayed = false;  // a fresh run with the same seed prints the same table
    std::string course;     // every match of the run is played on it (its progress lines say)
  } cases[] = {
      // Duel rooms: one device steps its card to the course and opens its room with the duel
      // button, the other finds it with the same button, the master starts it.
      {{"--mode", "x1", "--bots", "2", "--seed", "7", "--course", "FireTower"}, 2, 1, 100, 200, 50, 0, {}, false,
       "FireTower"},
      // Seven devices: a ranked room of three and two duels of the four left over.
      {{"--bots", "7", "--seed", "7", "--course", "FireTower", "--quiet"}, 7, 3, -1, -1, -1, -1},
      // A qualification race shows each player its own result; it pays trophies, not coins.
      {{"--bots", "3", "--seed", "7", "--course", "QualifyJungle", "--quiet"}, 3, 1, 0, 0, 0, 0},
      // A custom room by code: the master buys its card, the others type the code its card shows.
      {{"--mode", "custom", "--bots", "4", "--seed", "7", "--course", "FireTower", "--quiet"}, 4, 1, 100, 0, 50, 0,
       masterAnna, true},
      // Training: each alone on the training course, settled as any match that is not ranked.
      {{"--mode", "training", "--bots", "2", "--seed", "7", "--quiet"}, 2, 2, 100, 0, 50, 0},
  };
  for (const Case& c : cases) {
    StateFolder state;
    ProgramRun run = party(state.path, c.args);
    const std::string shown = c.args[0] + " " + c.args[1];
    ASSERT_EQ(run.exitCode, 0) << shown << "\n" << run.err << run.out;
    std::vector<Row> rows = tableOf(run.out);
    ASSERT_EQ(rows.size(), c.rows) << shown << "\n" << run.out;
    auto codes = accountCodes(state.path);
    {
      auto opened = backend::BackendStore::open("sqlite:" + (state.path / "backend.db").string(), 1);
      ASSERT_TRUE(opened.store) << opened.error;
      int winners = 0;
      for (const Row& r : rows) {
        const bool win = r.result == "win";
        winners += win;
        auto account = opened.store->findAccount(codes[r.nickname]);
        ASSERT_TRUE(account) << shown << " " << r.nickname;
        EXPECT_EQ(account->money, r.coinsAfter) << shown << " " << r.nickname;
        EXPECT_EQ(account->cash, r.gemsAfter) << shown << " " << r.nickname;
        EXPECT_EQ(account->cardRoom, 0) << shown << " " << r.nickname << ": the card bought went on the room";
        if (c.winCoins < 0) continue;
        auto extra = c.shopping.count(r.nickname) ? c.shopping.at(r.nickname) : std::pair<int, int>{0, 0};
        EXPECT_EQ(r.coinsAfter - r.coinsBefore, (win ? c.winCoins : c.lossCoins) + extra.first) << shown << " " << r.nickname;
        EXPECT_EQ(r.gemsAfter - r.gemsBefore, (win ? c.winGems : c.lossGems) + extra.second) << shown << " " << r.nickname;
      }
      EXPECT_EQ(winners, c.rooms) << shown << ": one winner a room\n" << run.out;
    }
    if (!c.course.empty()) {
      std::istringstream lines(run.err);
      int matches = 0;
      for (std::string line; std::getline(lines, line);)
        if (line.find(" match ") != std::string::npos) {
          ++matches;
          EXPECT_NE(line.find(c.course), std::string::npos) << shown << ": " << line;
        }
      EXPECT_EQ(matches, static_cast<int>(c.rows)) << shown << "\n" << run.err;
    }
    if (!c.replayed) continue;
    StateFolder fresh;
    ProgramRun again = party(fresh.path, c.args);
    ASSERT_EQ(again.exitCode, 0) << shown << "\n" << again.err;
    EXPECT_EQ(again.out, run.out) << shown << ": the same seed plays the same match";
    // A second run logs the masters in with coins left: they pay the next card with them.
    ProgramRun second = party(state.path, c.args);
    ASSERT_EQ(second.exitCode, 0) << shown << "\n" << second.err << second.out;
    for (const Row& later : tableOf(second.out)) {
      if (!c.shopping.count(later.nickname)) continue;
      EXPECT_EQ(later.gemsAfter, later.gemsBefore) << shown << " " << later.nickname << ": no gems, no code spent";
      EXPECT_EQ(later.coinsAfter - later.coinsBefore, (later.result == "win" ? c.winCoins : c.lossCoins) - 1000)
          << shown << " " << later.nickname;
    }
  }
}

TEST(PartyCommand, BadInputIsOneLineAndLeavesNoDevices) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string named;  // what the line names
  } cases[] = {
      {{"--bogus"}, 2, "--bogus"},
      {{"--course", "Nowhere"}, 2, "Nowhere"},
      {{"--bots", "1"}, 2, "--bots"},
      {{"--mode", "arena"}, 2, "--mode"},
      {{"--mode", "custom", "--bots", "9", "--rooms-count", "1"}, 2, "at most 8"},
      {{"--mode", "custom", "--course", "__treino"}, 2, "--mode training"},
      {{"--mode", "custom", "--backend", "http://127.0.0.1:1/seg/cod/", "--rooms", "127.0.0.1:1"}, 2, "--reward-code"},
      {{"--mode", "training", "--course", "FireTower"}, 2, "training course"},
      {{"--mode", "x1", "--bots", "3"}, 2, "--bots"},
      {{"--backend", "http://127.0.0.1:1/seg/cod/"}, 2, "--rooms"},
      {{"--backend", "http://127.0.0.1:1/seg/cod/", "--rooms", "127.0.0.1:1"}, 1, "does not answer"},
      {{"--db", "sqlite:/proc/no-such-folder/backend.db"}, 1, "backend"},
      {{"--nodes", "3", "--backend", "http://127.0.0.1:1/seg/cod/", "--rooms", "127.0.0.1:1"}, 2, "excludes"},
  };
  for (const Case& c : cases) {
    StateFolder state;
    ProgramRun run = party(state.path, c.args);
    std::string shown = c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(run.exitCode, c.exitCode) << shown << "\n" << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << shown << "\n" << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << "\n" << run.err;
    EXPECT_TRUE(run.out.empty()) << shown;
    EXPECT_FALSE(fs::exists(state.path / "devices")) << shown;
  }
}

TEST(PartyCommand, ARegionWithoutRedisInstalledIsOneLineNamingThePackage) {
  StateFolder state;
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);  // the party's own servers are found beside it, Redis on PATH
  ProgramRun run = party(state.path, {"--nodes", "3", "--quiet"});
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("install the Debian package redis-server"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(fs::exists(state.path / "devices"));
}

TEST(PartyCommand, DevicesSpreadOverThreeNodesOfARegionMeetInRoomsAndAreSettled) {
  StateFolder state;
  // Device n goes to node n mod 3: the ranked room's three players are on three nodes, and the
  // two duels open on node1 (their partner on node2) and on node3 (their partner on node1), so a
  // settled table means devices met across nodes. Which ranked device opens its room depends on
  // who looks first.
  ProgramRun run = party(state.path, {"--nodes", "3", "--bots", "7", "--course", "FireTower", "--quiet"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  std::vector<Row> rows = tableOf(run.out);
  ASSERT_EQ(rows.size(), 7u) << run.out;
  std::map<std::string, std::string> codes = accountCodes(state.path);
  auto store = backend::BackendStore::open("sqlite:" + (state.path / "backend.db").string()).store;
  ASSERT_TRUE(store);
  for (const Row& r : rows) {
    auto account = store->findAccount(codes[r.nickname]);
    ASSERT_TRUE(account) << r.nickname;
    EXPECT_EQ(account->money, r.coinsAfter) << r.nickname;
    EXPECT_EQ(account->trophies, r.trophiesAfter) << r.nickname;
  }
  auto createdOn = [&](const std::string& node) {
    std::string log = detail::readFile(state.path / "servers" / (node + ".log"));
    size_t count = 0;
    for (size_t at = log.find("' created by "); at != std::string::npos; at = log.find("' created by ", at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(createdOn("node1") + createdOn("node2") + createdOn("node3"), 3u);
  EXPECT_GE(createdOn("node1"), 1u) << "a duel opens there";
  EXPECT_GE(createdOn("node3"), 1u) << "a duel opens there";
  EXPECT_FALSE(fs::exists(state.path / "servers" / "ticket.secret")) << "the run's secret outlives it";
}

TEST(PartyCommand, RealTimeOverEnetAndHttp) {
  StateFolder state;
  // An elimination course: over in well under a minute of wall-clock time.
  ProgramRun run = party(state.path, {"--real-time", "--bots", "3", "--course", "FireTower", "--quiet"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_EQ(tableOf(run.out).size(), 3u) << run.out;
}

TEST(PartyCommand, ACustomMasterThatCannotPayItsRoomCardFailsItsWholeRoom) {
  StartedServers servers;
  ASSERT_TRUE(servers.ready());
  const StateFolder& state = servers.state;
  // A code of the right form that the operator never made: the backend refuses it.
  ProgramRun run = party(state.path, {"--mode", "custom", "--bots", "2", "--backend", servers.backend.announced(), "--rooms",
                                      servers.rooms.address(), "--reward-code", "A0B1C2D3E4", "--quiet"});
  EXPECT_EQ(run.exitCode, 1) << run.err << run.out;
  EXPECT_NE(run.out.find("cannot pay a room card (0 coins; it costs 1000): 0 gems and no reward code left"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("its room's master failed"), std::string::npos) << "the joiner does not wait for ever\n"
                                                                           << run.out;
}

TEST(BotsCommand, SixteenDevicesTwoMatchesAgainstStartedServers) {
  StartedServers servers;
  ASSERT_TRUE(servers.ready());
  const StateFolder& state = servers.state;
  fs::create_directories(state.path);
  // Ranked rooms hold three: twelve devices meet in them and the other four in duels.
  ProgramRun run = runProgram(buildProgram("tarrow"),
                              {"bots", "-n", "16", "--matches", "2", "--backend", servers.backend.announced(), "--rooms",
                               servers.rooms.address(), "--course", "FireTower", "--state", (state.path / "bots").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_NE(run.out.find("matches completed: 32/32"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("failures: none"), std::string::npos) << run.out;
}

TEST(BotsCommand, DevicesSpreadOverTheListedAddressesAllPlay) {
  StartedServers servers;
  ASSERT_TRUE(servers.ready());
  const StateFolder& state = servers.state;
  fs::create_directories(state.path);
  // One server under two names: the devices that go to either still meet in its rooms.
  const std::string port = servers.rooms.address().substr(servers.rooms.address().rfind(':') + 1);
  ProgramRun run = runProgram(buildProgram("tarrow"),
                              {"bots", "-n", "6", "--backend", servers.backend.announced(), "--rooms",
                               servers.rooms.address() + ",localhost:" + port, "--course", "FireTower", "--state",
                               (state.path / "bots").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_NE(run.out.find("matches completed: 6/6"), std::string::npos) << run.out;
}

/// A room-server node of a region named for the test alone (other tests' rooms in the same
/// Redis stay apart), on a free loopback port, with its metrics on another.
struct RegionNode {
  std::string address;
  BackgroundProgram process;
  RegionNode(const std::string& redis, const std::string& region, const std::string& name)
      : address("127.0.0.1:" + std::to_string(app::freeLoopbackPort(true))),
        process(buildProgram("tarrow-rooms"),
                {"--listen", address, "--public", address, "--node", name, "--directory", redis, "--region", region,
                 "--metrics", "127.0.0.1:0", "--threads", "1"},
                "metrics on http://127.0.0.1:") {}
  /// A counter of its metrics (-1 when it cannot be read).
  double counter(const std::string& name) {
    httplib::Client metrics("127.0.0.1", std::stoi(process.announced()));
    auto answer = metrics.Get("/metrics");
    if (!answer || answer->status != 200) return -1;
    std::istringstream lines(answer->body);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(name + "{", 0) == 0) return std::stod(line.substr(line.rfind(' ') + 1));
    return -1;
  }
};

TEST(BotsCommand, DevicesSpreadOverTwoNodesOfARegionMeetInRooms) {
  const char* redis = std::getenv("TARROW_TEST_REDIS");
  if (!redis) GTEST_SKIP() << "TARROW_TEST_REDIS is not set";
  StartedServers servers;
  ASSERT_TRUE(servers.ready());
  const std::string region = "bots" + std::to_string(getpid());
  RegionNode a(redis, region, "a"), b(redis, region, "b");
  ASSERT_TRUE(a.process.ready()) << a.process.log();
  ASSERT_TRUE(b.process.ready()) << b.process.log();
  const StateFolder& state = servers.state;
  fs::create_directories(state.path);
  ProgramRun run = runProgram(buildProgram("tarrow"),
                              {"bots", "-n", "6", "--backend", servers.backend.announced(), "--rooms",
                               a.address + "," + b.address, "--course", "FireTower", "--state",
                               (state.path / "bots").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_NE(run.out.find("matches completed: 6/6"), std::string::npos) << run.out;
  // Both nodes heard devices, and the ones whose room was on the other node were sent there.
  EXPECT_GT(a.counter("tarrow_rooms_messages_received_total"), 0) << a.process.log();
  EXPECT_GT(b.counter("tarrow_rooms_messages_received_total"), 0) << b.process.log();
  EXPECT_GT(a.counter("tarrow_rooms_redirects_total") + b.counter("tarrow_rooms_redirects_total"), 0);
}

}  // namespace
}  // namespace tarrow::test
