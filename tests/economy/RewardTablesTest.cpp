// The authored prize data: the shipped files load whole, and a bad entry is named and left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <tuple>

#include "economy/RewardTables.h"
#include "platform/engine/App.h"

namespace tarrow::test {
namespace {

TEST(RewardTables, TheShippedTablesLoadWhole) {
  App app;
  RewardTables tables(app);
  EXPECT_FALSE(app.log().contains("left out"));
  ASSERT_FALSE(tables.chest.empty());
  // A set drops duplicates, so its size equals the number of prizes exactly when no two chances
  // are the same.
  std::set<float> chances;
  for (const auto& prize : tables.chest) chances.insert(prize.chance);
  EXPECT_EQ(chances.size(), tables.chest.size()) << "equal chances would make a prize unwinnable";
  // The set is ordered, so rbegin is the largest chance. The draw treats chances as upper limits,
  // and a top limit of 100 leaves no roll below it without a prize.
  EXPECT_EQ(*chances.rbegin(), 100.0f) << "every draw lands on a prize of its own";
  EXPECT_GE(tables.wheel.size(), 6u);
  for (const auto& prize : tables.wheel) EXPECT_GT(prize.piece.weight, 0.0f) << prize.piece.label;
  // These positions are used elsewhere: reward code 3 grants the first unique skin, and darSKin
  // leads to the second legendary one.
  EXPECT_FALSE(RewardTables::at(tables.uniqueSkins, 0).id.empty());
  EXPECT_FALSE(RewardTables::at(tables.legendarySkins, 1).id.empty());
  EXPECT_FALSE(RewardTables::at(tables.accessories, 2).icon.empty());
  // A skin prize's unitid is a position in skinMaterials, kept as text. std::stoul throws on text
  // that does not start with a number, which also fails the test.
  for (const auto& prize : tables.chest)
    if (prize.type == r_type::skin) EXPECT_LT(std::stoul(prize.unitid), tables.skinMaterials.size()) << prize.name;
  ASSERT_EQ(tables.skinMaterials.size(), tables.shop.skins.size()) << "a material for every skin of the shop";
  std::set<std::tuple<float, float, float>> colours;
  for (const auto& m : tables.skinMaterials) colours.insert({m.color.r, m.color.g, m.color.b});
  EXPECT_EQ(colours.size(), tables.skinMaterials.size()) << "every skin is drawn in a colour of its own";
}

TEST(RewardTables, ABadEntryIsNamedAndLeftOut) {
  std::random_device seed;
  // The random suffix keeps runs at the same time from writing into each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("tarrow-rewards-" + std::to_string(seed()));
  std::filesystem::create_directories(dir / "economy");
  // Entries 0 and 5 survive, so chest[1] is the sixth entry of the file. The log counts positions
  // in the file, not in the loaded list. The temporary stream closes at the end of the statement,
  // so the text is on disk before the tables are read.
  std::ofstream(dir / "economy" / "chest.json")
      << R"([{"name":"ok","type":0,"amount":5,"chance":100},{"name":"fraction","type":0,"chance":12.5},)"
      << R"({"name":"no type","chance":50},{"name":"bad type","type":9,"chance":40},"text",)"
      << R"({"name":"amount as text","type":1,"amount":"10","chance":30}])";
  // One unreadable file empties its own table and leaves the chest entries loaded.
  std::ofstream(dir / "economy" / "wheel.json") << "not json";
  Config config = Config::defaults();
  config.set("assets.dir", dir.string());
  App app(AppOptions{.config = config});
  RewardTables tables(app);
  ASSERT_EQ(tables.chest.size(), 2u);
  EXPECT_EQ(tables.chest[0].amount, 5);
  EXPECT_EQ(tables.chest[1].amount, 0) << "a mistyped amount reads as none";
  EXPECT_TRUE(app.log().contains("chest.json entry 1: \"chance\" must be a whole percentage"));
  EXPECT_TRUE(app.log().contains("chest.json entry 2: \"type\""));
  EXPECT_TRUE(app.log().contains("chest.json entry 3: \"type\""));
  EXPECT_TRUE(app.log().contains("wheel.json: not JSON"));
  EXPECT_TRUE(tables.wheel.empty());
  EXPECT_TRUE(tables.uniqueSkins.empty()) << "no items file";
  std::filesystem::remove_all(dir);
}

TEST(RewardTables, SkinMaterialsAreNamesOrNamesWithAColourAndKeepTheirIds) {
  std::random_device seed;
  auto dir = std::filesystem::temp_directory_path() / ("tarrow-skins-" + std::to_string(seed()));
  std::filesystem::create_directories(dir / "economy");
  // Positions 3 and 4 have a component above 1 and too few components, position 5 has a colour but
  // no name, and position 6 is not a material at all.
  std::ofstream(dir / "economy" / "items.json") << R"({"skinMaterials": [
      "Plain", {"name": "Blue", "color": [0, 0, 1]}, {"name": "Glass", "color": [1, 1, 1, 0.5]},
      {"name": "Bright", "color": [2, 0, 0]}, {"name": "Short", "color": [1, 0]}, {"color": [0, 1, 0]}, 7]})";
  Config config = Config::defaults();
  // Pointing assets.dir at the temporary directory makes the tables read these files in place of
  // the shipped ones, so it must be set before the App is built.
  config.set("assets.dir", dir.string());
  App app(AppOptions{.config = config});
  RewardTables tables(app);
  const Color fallback = RewardTables::kSkinColour;
  // Name and colour are recovered separately: "Bright" keeps its name with the fallback colour,
  // the nameless entry keeps its green, and the number 7 loses both. Three components give an
  // alpha of 1.
  const std::pair<std::string, Color> expected[] = {
      {"Plain", fallback},          {"Blue", {0, 0, 1, 1}}, {"Glass", {1, 1, 1, 0.5f}}, {"Bright", fallback},
      {"Short", fallback},          {"", {0, 1, 0, 1}},     {"", fallback},
  };
  ASSERT_EQ(tables.skinMaterials.size(), std::size(expected)) << "a bad entry keeps its place: the ids are positions";
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tables.skinMaterials[i].name, expected[i].first);
    EXPECT_EQ(tables.skinMaterials[i].color, expected[i].second);
  }
  EXPECT_TRUE(app.log().contains("skinMaterials entry 3: \"color\" must be"));
  EXPECT_TRUE(app.log().contains("skinMaterials entry 4: \"color\" must be"));
  EXPECT_TRUE(app.log().contains("skinMaterials entry 5: a skin material needs a \"name\""));
  EXPECT_TRUE(app.log().contains("skinMaterials entry 6: a skin material needs a \"name\""));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarrow::test
