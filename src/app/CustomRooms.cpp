/*
 * Plans and wires custom rooms for a party of bots. Limits and course names are read from the
 * catalogue of a fresh App, the bots are divided into groups, and each group's first driver
 * becomes the master that the others wait for. The group sizes from customRoomGroups are what
 * wireCustomRooms walks through, so both must be given the same number of bots.
 */
#include "app/CustomRooms.h"

#include <fmt/format.h>

#include <algorithm>

#include "lobby/Catalogue.h"
#include "server/backend/BackendStore.h"
#include "server/backend/SecureCodes.h"

namespace tarrow::app {

namespace {

// The training course has no clock and no end but crossing its line: it is the training button's.
constexpr const char* kTrainingScene = "__treino";

/// Runs `read` on the catalogue a device loads.
template <class F>
auto withCatalogue(F read) {
  // The catalogue belongs to this temporary App, so `read` must return a value of its own, never a
  // pointer or reference into it.
  App probe;
  return read(probe.shared<Catalogue>());
}

}  // namespace

int largestCustomRoom() {
  return withCatalogue([](const Catalogue& c) {
    int largest = 0;
    for (const auto& option : c.roomSizes) largest = std::max<int>(largest, option.maxPlayers);
    return largest;
  });
}

std::vector<int> customRoomGroups(int bots, int rooms) {
  // At least 1, so an empty list of sizes cannot cause a division by zero below.
  const int largest = std::max(largestCustomRoom(), 1);
  // Rounds up: 10 bots with at most 4 a room need 3 rooms, and the loop below makes them 4, 3 and
  // 3.
  if (rooms <= 0) rooms = (bots + largest - 1) / largest;
  std::vector<int> groups;
  for (int i = 0; i < rooms; ++i) groups.push_back(bots / rooms + (i < bots % rooms ? 1 : 0));
  return groups;
}

std::string checkCustomRooms(int bots, int rooms) {
  if (rooms > bots) return fmt::format("--rooms-count {} needs at least {} bots (one a room)", rooms, rooms);
  const int largest = largestCustomRoom();
  std::vector<int> groups = customRoomGroups(bots, rooms);
  // The larger groups come first, so checking the front one covers the rest.
  if (groups.front() > largest)
    return fmt::format("--bots {} in {} custom room(s) makes rooms of {}; the creation card holds at most {}", bots,
                       groups.size(), groups.front(), largest);
  return {};
}

std::string checkCustomCourse(const std::string& scene) {
  if (scene == kTrainingScene)
    return fmt::format("--course {} is the training course; play it with --mode training", scene);
  return withCatalogue([&](const Catalogue& c) -> std::string {
    std::string known;
    bool found = false;
    for (const ModGame* m : c.modgame) {
      // Left out of the list as well, so the error message does not offer a course that was
      // refused above.
      if (m->NameScene == kTrainingScene) continue;
      found = found || m->NameScene == scene;
      known += (known.empty() ? "" : ", ") + m->NameScene;
    }
    if (!found) return fmt::format("no custom course \"{}\" on the creation card (courses: {})", scene, known);
    return {};
  });
}

std::string defaultCustomCourse() {
  return withCatalogue(
      [](const Catalogue& c) { return c.modgame.empty() ? std::string() : c.modgame.front()->NameScene; });
}

std::string mintRewardCode(backend::BackendStore& store, Random& draws, int prize) {
  using backend::SecureCodes;
  // Letters and digits alternate, starting with a letter. A refused code has already used up its
  // draws, so the next round goes on along the same random sequence instead of repeating it.
  for (;;) {
    std::string code;
    for (int i = 0; i < 10; ++i) {
      std::string_view alphabet = i % 2 == 0 ? SecureCodes::kLetters : SecureCodes::kDigits;
      code += alphabet[static_cast<size_t>(draws.range(0, static_cast<int>(alphabet.size())))];
    }
    if (!store.addRewardCodes({code}, prize, 1).empty()) return code;  // taken: draw again
  }
}

void wireCustomRooms(const std::vector<std::unique_ptr<BotDriver>>& drivers, const std::vector<int>& groups,
                     const std::string& course, const std::function<std::string()>& rewardCodes) {
  size_t next = 0;
  for (int size : groups) {
    // With groups of 4 and 3 the masters are drivers 0 and 4. The others keep this raw pointer, so
    // the drivers must outlive their callbacks.
    BotDriver* master = drivers[next].get();
    for (size_t i = next; i < next + static_cast<size_t>(size); ++i) {
      BotDriver& d = *drivers[i];
      d.opensRoom = &d == master;
      d.groupSize = size;
      d.customCourse = course;
      if (d.opensRoom) {
        d.nextRewardCode = rewardCodes;
        d.mayQueue = [] { return true; };
      } else {
        // A friend tells the others the code the master's card shows.
        d.roomMaster = master;
        // A failed master also releases its group, which would otherwise wait for a code that
        // never shows.
        d.mayQueue = [master] { return !master->shownRoomCode().empty() || master->phase() == BotPhase::Failed; };
      }
    }
    next += static_cast<size_t>(size);
  }
}

}  // namespace tarrow::app
