#pragma once
// One bot device's road through the game, pressed through the real widgets as a player would:
// the first-run terms, registration (or the stored account's login), the lobby button, the
// region, the room button of its mode (ranked, duel, training, or a custom room created on
// the creation card with a room card from the shop, or joined by its code; BotDriverRooms.cpp);
// the match itself is run by the course's bot input; after
// the result panel the driver goes back to the lobby and waits for the menu to settle the
// result and upload it. `step()` runs once per frame of the device.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/App.h"

namespace tarrow::app {

/// Balances of an account, as the backend holds them.
struct Balances {
  int coins = 0, gems = 0, trophies = 0, level = 0;
  bool operator==(const Balances&) const = default;
};

/// The kind of room a device plays in: ranked matchmaking; duel rooms of two that one device
/// opens with the duel button and the other finds with the room button; custom rooms that a
/// master creates on the room-creation card with a room card and the others join by its code;
/// one-player training rooms.
enum class RoomMode { Ranked, Duel, Custom, Training };

enum class BotPhase { StartUp, Menu, Shop, Lobby, Queue, Match, Returning, Done, Failed };

const char* phaseName(BotPhase phase);

struct MatchRecord {
  std::string result;  ///< "win" or "lost", as the match stored it for the menu
  std::string winner;  ///< the name on the end panel
  int place = 0;       ///< the device's own finishing place (0: none recorded)
  double seconds = 0;  ///< from the course scene to the end panel
  double queueSeconds = 0;  ///< from the room button to the course scene
  int roundTripMs = 0;      ///< the room connection's round trip at the end panel
};

class BotDriver {
 public:
  /// `nickname` is typed at registration; `matches` ranked matches are played in a row.
  BotDriver(App& app, std::string nickname, int matches);

  void step();
  BotPhase phase() const { return phase_; }
  bool finished() const { return phase_ == BotPhase::Done || phase_ == BotPhase::Failed; }
  const std::string& failure() const { return failure_; }
  /// The phase the device failed in (meaningful once it has failed).
  BotPhase failedIn() const { return failedIn_; }
  /// "registration" or "login": how this run reached the menu.
  const std::string& entry() const { return entry_; }
  /// The account nickname and code as the device stores them.
  std::string nickname() const;
  std::string accountCode() const;
  /// The profile the menu holds (read from the backend at login and after each settlement).
  Balances profileBalances() const;
  std::optional<Balances> before() const { return before_; }
  const std::vector<MatchRecord>& matches() const { return records_; }
  /// Matches a lost room connection ended before their end panel (each played again).
  int matchesEndedEarly() const { return matchesEndedEarly_; }
  /// True while the device has pressed the room button and waits for its room to form.
  bool queued() const { return phase_ == BotPhase::Queue; }
  bool inRoom() const;
  /// True while the device sits in a room that still has free places, waiting for players.
  bool waitsForPlayers() const;

  /// When this device may press the ranked button: devices arrive one after another, so the
  /// rooms fill one by one instead of every device opening its own.
  std::function<bool()> mayQueue = [] { return true; };
  RoomMode mode = RoomMode::Ranked;
  /// In duel and custom mode: this device opens the room and its master starts the match.
  bool opensRoom = false;
  /// The players the room's master waits for before it starts (the room's size for a duel).
  int groupSize = 2;
  /// Custom master or duel opener: the course scene it steps the creation card to (a duel
  /// opener with none plays what the card shows).
  std::string customCourse;
  /// Custom master: the next reward code it may redeem when it cannot pay a room card (empty:
  /// none left).
  std::function<std::string()> nextRewardCode = [] { return std::string(); };
  /// Custom joiner: the device of its room's master, whose inside-room card shows the code to
  /// type (a friend tells it).
  const BotDriver* roomMaster = nullptr;
  /// Custom master: the code of the room it opened and waits in, as the inside-room card shows
  /// it; empty while it has no room open.
  std::string shownRoomCode() const;
  /// Called at every phase change with the new phase and a short detail.
  std::function<void(BotPhase, const std::string&)> onPhase;
  /// Seconds a phase may last before the device gives up.
  double phaseLimitSeconds = 600;

 private:
  void enter(BotPhase phase, const std::string& detail = {});
  void fail(const std::string& why);
  bool pressOnce(const std::string& path);
  /// Presses this device's way into a room (one press per call); true at the press that asks
  /// the room service for the room.
  bool pressRoomButton();
  /// Steps the room-creation card to `customCourse` (opening it first); true once it shows it.
  bool cardShowsCourse();
  /// The custom master's creation card: course, player count, then the create button.
  bool createCustomRoom();
  /// The duel opener's card to its course, if it has one, then the duel button.
  bool openDuelRoom();
  /// A custom joiner types its master's code on the card and presses the join button.
  bool joinCustomRoom();
  /// The master presses its start button once its whole group is in the room.
  void startWhenGroupIsIn();
  /// The custom master gets a room card: a reward code for gems, gems for coins, coins for a card.
  void shop();
  bool needsRoomCard() const;
  /// Closes the menu's panels that cover its buttons (the prize, the shop, the code screen).
  bool closeMenuPanels();
  void startUp();
  void menu();
  void lobby();
  void queue();
  void match();
  void returning();

  App& app_;
  std::string nickname_;
  int matchesLeft_;
  BotPhase phase_ = BotPhase::StartUp;
  std::string failure_;
  BotPhase failedIn_ = BotPhase::StartUp;
  std::string entry_;
  double phaseSince_ = 0;
  double lastPress_ = -1;
  double registeredAt_ = -1;
  int registrations_ = 0;
  double endPanelAt_ = -1;
  double queuedAt_ = 0;
  double matchAt_ = 0;
  int matchesEndedEarly_ = 0;
  bool duelCourseChosen_ = false;  ///< this lobby screen's card shows the duel's course
  int shopWaits_ = 0;          ///< shop actions in a row that changed nothing
  Balances shopSeen_;         ///< the balances when the last shop press was made
  int rewardCodesTried_ = 0;
  bool rewardCodeSent_ = false;  ///< the typed reward code went to the backend
  std::string rewardCode_;        ///< the reward code to type
  std::optional<MatchRecord> pending_;  ///< the match's record from its end panel on
  std::optional<Balances> before_;
  std::vector<MatchRecord> records_;
};

}  // namespace tarrow::app
