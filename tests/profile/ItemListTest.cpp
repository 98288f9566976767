// The owned-item lists: damaged lists read without a fault and go back well-formed.
#include <gtest/gtest.h>

#include "profile/ItemList.h"

namespace tarrow::test {
namespace {

struct ListCase {
  const char* list;
  std::vector<int> ids;
  const char* afterAppending5;
};

TEST(ItemList, DamagedListsReadTheirIdsAndAreWrittenBackWellFormed) {
  const ListCase cases[] = {
      {"", {}, "_5"},
      {"_", {}, "_5"},
      {"__", {}, "_5"},
      {"_x_", {}, "_5"},
      {"__3", {3}, "_3_5"},             // an initial "_" followed by an appended id
      {"_3_12", {3, 12}, "_3_12_5"},
      {"_3__3_", {3}, "_3_5"},          // a doubled id is written once
      {"_99999999999_7", {7}, "_7_5"},  // an id past the integer range is no id
      {"_-4_+6_07_ 8", {}, "_5"},       // signs, leading zeros and spaces are not ids
      {"0_4", {0, 4}, "0_4_5"},         // the emote list keeps its leading id
      {"_5_2", {5, 2}, "_5_2"},         // owned: unchanged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(itemlist::ids(c.list), c.ids);
    std::string list = c.list;
    EXPECT_EQ(itemlist::append(list, 5), !itemlist::owns(c.list, 5));
    if (itemlist::owns(c.list, 5)) EXPECT_EQ(list, c.list) << "an owned id leaves the list as it is";
    else EXPECT_EQ(list, c.afterAppending5);
  }
}

TEST(ItemList, TheUploadFormKeepsWhatIsWellFormedAndRepairsTheRest) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"_", "_"}, {"_3_12", "_3_12"}, {"0_4", "0_4"}, {"__x_3__3_", "_3"}, {"_x", "_"}, {"_99999999999", "_"}};
  for (const auto& [list, form] : cases) EXPECT_EQ(itemlist::wellFormed(list), form) << list;
}

TEST(ItemList, TheEmptyEmoteListReadsAsTheFreeEmote) {
  std::string emoji;
  EXPECT_TRUE(itemlist::append(emoji, 3, true));
  EXPECT_EQ(emoji, "0_3");
  EXPECT_FALSE(itemlist::append(emoji, 0, true));
  EXPECT_FALSE(itemlist::append(emoji, -1)) << "a negative id is never granted";
}

TEST(ItemList, ThousandsOfEntriesWithDamageInBetween) {
  std::string list;
  for (int i = 0; i < 5000; ++i) list += (i % 7 == 0 ? "__x_" : "_") + std::to_string(i % 3000);
  auto owned = itemlist::ids(list);
  EXPECT_EQ(owned.size(), 3000u);
  EXPECT_TRUE(itemlist::append(list, 3000));
  EXPECT_EQ(itemlist::ids(list).size(), 3001u);
  EXPECT_EQ(list.find("__"), std::string::npos);
  EXPECT_EQ(list.find('x'), std::string::npos);
}

}  // namespace
}  // namespace tarrow::test
