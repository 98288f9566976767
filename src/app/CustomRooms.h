#pragma once
// A party's custom rooms: how its bots split into rooms, the course their masters step the
// creation card to, and the reward codes the party, as its backend's operator, gives masters
// that cannot pay a room card.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BotDriver.h"

namespace tarrow::backend {
class BackendStore;
}

namespace tarrow::app {

/// Players a custom room may hold (the creation card's largest option).
int largestCustomRoom();

/// The group of each room: `rooms` rooms (0: as few as hold the bots), sizes differing by
/// at most one, the larger first.
std::vector<int> customRoomGroups(int bots, int rooms);

/// Why the bots cannot be split that way (empty: they can).
std::string checkCustomRooms(int bots, int rooms);

/// Why a scene cannot be a custom party's course (empty: it can).
std::string checkCustomCourse(const std::string& scene);

/// The course a fresh creation card shows first.
std::string defaultCustomCourse();

/// A new reward code of the prize number (0: 550 gems), one use, stored in the backend; the
/// codes come from `draws` so a seed gives the same codes on a fresh store.
std::string mintRewardCode(backend::BackendStore& store, Random& draws, int prize = 0);

/// Makes the first device of each group its room's master and hands the master's code to the
/// others; `rewardCodes` gives a master the next code it may redeem (empty: none).
void wireCustomRooms(const std::vector<std::unique_ptr<BotDriver>>& drivers, const std::vector<int>& groups,
                     const std::string& course, const std::function<std::string()>& rewardCodes);

}  // namespace tarrow::app
