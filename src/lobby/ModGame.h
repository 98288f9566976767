#pragma once
// One course of the catalogue: what it is called and shows on the lobby cards, which scene
// holds it and how it is played, plus the live state of a match on it that the course's
// components share (started/finished, counters, the match clock). One instance per course
// lives on the App for the whole run (Catalogue); every user of the course refers to it.
#include <cstdint>
#include <optional>
#include <string>

namespace tarrow {

struct ModGame {
  enum class Category : int32_t { Elimination = 0, Run = 1, Free = 2 };
  /// The kind of room the match is played in, from the room property "mod".
  enum class Mod : int32_t { Empty = 0, Rakead = 1, CustomRoom = 2, Training = 3 };
  /// The course's environmental effect.
  enum class TypeEffect : int32_t { Fire = 0, Ice = 1, Other = 2 };
  /// Whether the match manager spawns course objects (Random and Sequentily behave the same).
  enum class SpawnObject : int32_t { Empty = 0, Random = 1, Sequentily = 2 };

  std::string NameMod;                    ///< title on the lobby cards
  std::string DescriptionMod;             ///< one line on the lobby cards
  bool Start = false;                     ///< the match countdown has ended
  bool Finish = false;                    ///< the match is over
  Category category = Category::Elimination;
  Mod mod = Mod::Empty;
  int32_t Players_alive = 0;              ///< players still in play
  float Time_Start = 10.0f;               ///< seconds; authored, read by nothing
  float Time_Finish = 300.0f;             ///< seconds; authored, read by nothing
  TypeEffect typeEffect = TypeEffect::Fire;
  SpawnObject spawnObject = SpawnObject::Empty;
  float MinSpeedSpawn = 3.0f;             ///< seconds, shortest pause between two spawns
  float MaxSpeedSpawn = 5.0f;             ///< seconds, longest pause between two spawns
  std::string NameScene;                  ///< the scene that holds the course
  std::string Icon;                       ///< picture (sprite name) for the lobby cards
  int32_t Count_Finish = 0;               ///< players finished or dropped out so far
  float TimeGame = 180.0f;                ///< seconds of a Run match's countdown
  double Timer = 0.0;                     ///< the match clock in seconds
};

/// The room property "mod" as the record's Mod; "x1" and any other text give none
/// (the record keeps its value).
std::optional<ModGame::Mod> modFromRoomProperty(const std::string& mod);

}  // namespace tarrow
