#pragma once
// The catalogue of courses, one per App (app.shared<Catalogue>()), loaded from the authored
// "catalogue.json" under "assets.dir" when first asked for. Each course exists once, so the
// custom list (`modgame`), the ranked list (`modgameRankead`) and a course scene looking up
// its own record by scene name all share one ModGame.
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "lobby/ModGame.h"

namespace tarrow {

class App;

/// One player-count option of the room-creation card.
struct RoomSizeOption {
  std::string modo;     ///< the option's name on the card
  uint8_t maxPlayers;   ///< the room size it gives
};

class Catalogue {
 public:
  Catalogue() = default;
  /// Loads "catalogue.json" of the App's assets; a faulty file is logged and leaves it empty.
  explicit Catalogue(App& app);

  /// Replaces the contents from a file; on failure returns the reason and keeps what was there.
  std::string loadFile(const std::filesystem::path& file);
  /// The same from JSON text; `origin` names it in the reason.
  std::string loadText(const std::string& text, const std::string& origin);

  std::vector<ModGame*> modgame;         ///< the custom catalogue, indexed by "mapa" outside ranked rooms
  std::vector<ModGame*> modgameRankead;  ///< the ranked catalogue, indexed by "mapa" in ranked rooms
  std::vector<RoomSizeOption> roomSizes; ///< the creation card's options (`modos`, `maxPlayersModo`)

  /// Entry i of a catalogue, nullptr outside it.
  ModGame* custom(int i) const { return at(modgame, i); }
  ModGame* ranked(int i) const { return at(modgameRankead, i); }
  /// The course a scene holds, nullptr when no course has that scene.
  ModGame* byScene(const std::string& scene) const;
  const std::deque<ModGame>& courses() const { return courses_; }

  /// The file the App's catalogue comes from.
  static std::filesystem::path defaultFile(App& app);

 private:
  static ModGame* at(const std::vector<ModGame*>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : nullptr;
  }
  std::deque<ModGame> courses_;  // a deque keeps the records in place as it grows
};

}  // namespace tarrow
