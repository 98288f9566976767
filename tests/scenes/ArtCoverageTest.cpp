// Every picture the game names has its art under assets/art/: the names in the authored data
// files, the sprites of every widget of the menu (shown or not, and of every prefab), the
// tables the game picks pictures from while it runs (medals, locks, avatars, emotes, wheel
// pieces, notice icons) and the on-screen controls of a match.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "MenuHarness.h"
#include "economy/Loja.h"
#include "economy/Network_BasePlayer.h"
#include "economy/avatar.h"
#include "economy/emojis_Network.h"
#include "lobby/PlayerListEntry.h"
#include "match/Player_NetConfig.h"
#include "platform/ui/Image.h"
#include "platform/ui/SpinWheel.h"
#include "profile/ListRankUI.h"
#include "scenes/TouchControls.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow::test {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(TARROW_SOURCE_DIR) / "assets";

/// Sprite names and where each was found, for a readable failure.
using Named = std::map<std::string, std::string>;

void note(Named& names, const std::string& sprite, const std::string& where) {
  if (!sprite.empty()) names.emplace(sprite, where);
}

void collectFromJson(const nlohmann::json& j, const std::string& where, Named& names) {
  static const std::set<std::string> kPictureKeys = {"icon", "Icon", "sprite", "icon_ativo", "icon_inativo"};
  if (j.is_object()) {
    for (auto& [key, value] : j.items()) {
      // A component's field of the same name that points at an object ("RankRow/icon") is no picture.
      bool picture = kPictureKeys.count(key) && value.is_string() && value.get<std::string>().find('/') == std::string::npos;
      if (picture) note(names, value.get<std::string>(), where + " \"" + key + "\"");
      else if (!value.is_string()) collectFromJson(value, where, names);
    }
  } else if (j.is_array()) {
    for (const auto& value : j) collectFromJson(value, where, names);
  }
}

void expectArt(const Named& names) {
  for (const auto& [sprite, where] : names)
    EXPECT_TRUE(fs::exists(kAssets / "art" / (sprite + ".png"))) << "no art for \"" << sprite << "\" (" << where << ")";
}

TEST(ArtCoverage, EveryPictureNamedInTheAuthoredDataHasArt) {
  Named names;
  for (const auto& entry : fs::recursive_directory_iterator(kAssets)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    auto j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << entry.path();
    collectFromJson(j, fs::relative(entry.path(), kAssets).string(), names);
  }
  EXPECT_GT(names.size(), 40u) << "the catalogue's pictures were found";
  expectArt(names);
}

struct MenuArt : LoggedInMenu {};

TEST_F(MenuArt, EveryPictureTheMenuShowsOrPicksFromHasArt) {
  Device& d = loggedIn({});
  App& app = d.app();
  // Rows and pop-ups the menu makes as it runs (ranking rows, mail, rosters) from its prefabs.
  for (const std::string& prefab : app.prefabs().names()) app.prefabs().find(prefab)->operator()(app);
  Named names;
  for (GameObject* o : app.world().objects()) {
    for (auto* image : o->getComponents<Image>()) note(names, image->sprite(), "menu object " + o->name());
    for (auto* wheel : o->getComponents<SpinWheel>())
      for (const auto& piece : wheel->pieces) note(names, piece.icon, "wheel piece " + piece.label);
    for (auto* shop : o->getComponents<Loja>()) {
      note(names, shop->icon_ativo, "shop unlocked slot");
      note(names, shop->icon_inativo, "shop locked slot");
    }
    for (auto* emotes : o->getComponents<emojis_Network>()) {
      note(names, emotes->icon_ativo, "emote unlocked slot");
      note(names, emotes->icon_inativo, "emote locked slot");
    }
    for (auto* pictures : o->getComponents<avatar>())
      for (const auto& picture : pictures->avatares) note(names, picture, "avatar table");
    for (auto* player : o->getComponents<Network_BasePlayer>())
      for (const auto& picture : player->emojis) note(names, picture, "emote table");
    for (auto* row : o->getComponents<ListRankUI>())
      for (const auto* medal : {&row->icon_1, &row->icon_2, &row->icon_3}) note(names, *medal, "ranking medal");
    for (auto* entry : o->getComponents<PlayerListEntry>())
      for (const auto& picture : entry->avatar) note(names, picture, "room roster avatar");
    for (auto* notice : o->getComponents<InfomartiveMSG>())
      for (const auto& picture : notice->icons) note(names, picture, "notice icon");
  }
  Player_NetConfig racer;
  for (const auto& picture : racer.Anim_Emoji_SPRITE) note(names, picture, "racer's emote bubble");
  EXPECT_GT(names.size(), 40u) << "the menu's pictures were found";
  expectArt(names);
}

TEST(ArtCoverage, EveryOnScreenControlOfAMatchHasArt) {
  App app(AppOptions{.device = "controls"});
  GameObject* holder = app.createObject("Mobile_controller");
  addTouchControls(app, holder);
  Named names;
  for (GameObject* o : app.world().objects())
    for (auto* image : o->getComponents<Image>()) note(names, image->sprite(), "control " + o->name());
  EXPECT_GE(names.size(), 5u) << "the joystick and the four buttons";
  expectArt(names);
}

}  // namespace
}  // namespace tarrow::test
