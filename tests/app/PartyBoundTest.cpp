// A run bounded in time (a soak test's length): it ends where the devices stand, with the
// matches they finished, and a device cut off on its way is no failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/Party.h"

namespace tarrow::test {
namespace {

namespace fs = std::filesystem;

TEST(PartyBound, TheTimeBoundEndsTheRunWithTheMatchesPlayedAndNoFailure) {
  std::random_device rd;
  fs::path folder = fs::temp_directory_path() / ("tarrow-bound-" + std::to_string(rd()));
  app::PartyOptions o{.bots = 3, .matches = 100, .seed = 3, .stateFolder = folder, .course = "FireTower",
                      .durationSeconds = 240};
  app::PartyReport report = app::runParty(o, {});
  fs::remove_all(folder);

  EXPECT_TRUE(report.boundReached);
  EXPECT_TRUE(report.ok()) << report.failure;
  ASSERT_EQ(report.devices.size(), 3u);
  for (const auto& d : report.devices) {
    EXPECT_EQ(d.failure, "") << d.device;
    EXPECT_NE(d.cutOffIn, "") << d.device << " had 100 matches to play";
    EXPECT_GE(d.matches.size(), 1u) << d.device << " finished a match within the bound";
    EXPECT_LT(d.matches.size(), 100u) << d.device;
  }
}

}  // namespace
}  // namespace tarrow::test
