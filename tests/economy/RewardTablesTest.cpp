// The authored prize data: the shipped files load whole, and a bad entry is named and left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "economy/RewardTables.h"
#include "platform/engine/App.h"

namespace tarrow::test {
namespace {

TEST(RewardTables, TheShippedTablesLoadWhole) {
  App app;
  RewardTables tables(app);
  EXPECT_FALSE(app.log().contains("left out"));
  ASSERT_FALSE(tables.chest.empty());
  std::set<float> chances;
  for (const auto& prize : tables.chest) chances.insert(prize.chance);
  EXPECT_EQ(chances.size(), tables.chest.size()) << "equal chances would make a prize unwinnable";
  EXPECT_EQ(*chances.rbegin(), 100.0f) << "every draw lands on a prize of its own";
  EXPECT_GE(tables.wheel.size(), 6u);
  for (const auto& prize : tables.wheel) EXPECT_GT(prize.piece.weight, 0.0f) << prize.piece.label;
  EXPECT_FALSE(RewardTables::at(tables.uniqueSkins, 0).id.empty());
  EXPECT_FALSE(RewardTables::at(tables.legendarySkins, 1).id.empty());
  EXPECT_FALSE(RewardTables::at(tables.accessories, 2).icon.empty());
  for (const auto& prize : tables.chest)
    if (prize.type == r_type::skin) EXPECT_LT(std::stoul(prize.unitid), tables.skinMaterials.size()) << prize.name;
}

TEST(RewardTables, ABadEntryIsNamedAndLeftOut) {
  std::random_device seed;
  auto dir = std::filesystem::temp_directory_path() / ("tarrow-rewards-" + std::to_string(seed()));
  std::filesystem::create_directories(dir / "economy");
  std::ofstream(dir / "economy" / "chest.json")
      << R"([{"name":"ok","type":0,"amount":5,"chance":100},{"name":"fraction","type":0,"chance":12.5},)"
      << R"({"name":"no type","chance":50},{"name":"bad type","type":9,"chance":40},"text",)"
      << R"({"name":"amount as text","type":1,"amount":"10","chance":30}])";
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

}  // namespace
}  // namespace tarrow::test
