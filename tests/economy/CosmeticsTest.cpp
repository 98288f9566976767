// What a character wears and shows: the stored outfit choices, the network variants that
// store nothing, the lobby dance, the avatar choice, the effect choices and emotes.
#include <gtest/gtest.h>

#include "economy/Skins.h"
#include "economy/avatar.h"
#include "economy/efeitos.h"
#include "economy/emojis_Network.h"
#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/engine/Renderer.h"
#include "platform/ui/Image.h"
#include "profile/InfoPlayerNetwork.h"
#include "ui/InfomartiveMSG.h"

namespace tarrow::test {
namespace {

/// A character with three skins and two accessories in each category, built as a scene does.
Skins* dressedCharacter(App& app) {
  // The batch stays open until the function returns, so the outfit lists and the animator are in
  // place by the time it closes.
  auto batch = app.batch();
  GameObject* character = app.createObject("Character");
  GameObject* model = app.createObject("model", character);
  model->addComponent<Renderer>()->material().name = "Padrao";
  auto* skins = character->addComponent<Skins>();
  skins->personagem = model;
  skins->materias = {{"Padrao"}, {"Azulao"}, {"Verdinho"}};
  skins->player_in_lobby = model->addComponent<Animator>();
  for (auto* list : {&skins->Acessorios.Head, &skins->Acessorios.Hand, &skins->Acessorios.Schould})
    for (int i = 0; i < 2; ++i) {
      GameObject* item = app.createObject("item", model);
      // Accessories begin hidden, so Skins::shown() can give an index only after something was put
      // on, and -1 otherwise.
      item->setActive(false);
      list->push_back({"item", item});
    }
  return skins;
}

TEST(Outfit, TheStoredChoicesAreWornAtTheNextStart) {
  App app;
  Skins* menu = dressedCharacter(app);
  app.step();
  menu->colocarSkin(2);
  menu->activeHead(1);
  menu->activeHand(0);
  menu->activeSchould(1);
  menu->activeHead(-1);  // ignored: the head always wears one
  // Takes off the hand and shoulder items and stores -1 for both, while the head choice of 1
  // remains, as the second character shows.
  menu->desactiveIntem();
  app.destroy(&menu->gameObject());

  // A new character in the same app shares nothing with the first but the settings, so what it
  // wears after its first step was read from there.
  Skins* again = dressedCharacter(app);
  app.step();
  EXPECT_EQ(again->shownMaterial(), "Verdinho");
  EXPECT_EQ(Skins::shown(again->Acessorios.Head), 1);
  EXPECT_EQ(Skins::shown(again->Acessorios.Hand), -1);
  EXPECT_EQ(Skins::shown(again->Acessorios.Schould), -1);
  EXPECT_EQ(app.settings().getInt("skinsavehand"), -1);
  EXPECT_EQ(app.settings().getInt("skinsaveschould"), -1);

  again->colocarSkin(7);  // no such material
  EXPECT_EQ(again->shownMaterial(), "Verdinho");
  EXPECT_EQ(app.settings().getInt("skinsave"), 7) << "still stored";
}

TEST(Outfit, NetworkVariantsShowAnotherPlayersOutfitAndStoreNothing) {
  App app;
  // The device's own head choice is 0 and the copy is sent -1, so a copy that wrongly read the
  // settings would show item 0.
  app.settings().setInt("skinsavehead", 0);
  Skins* copy = dressedCharacter(app);
  copy->colocarSkinNetwork(1);  // the stream's outfit arrives before the copy starts
  copy->activeHeadNetwork(-1);
  copy->activeHandNetwork(1);
  // Only indices 0 and 1 exist, so 9 shows no shoulder item.
  copy->activeSchouldNetwork(9);
  app.step();
  EXPECT_EQ(copy->shownMaterial(), "Azulao");
  EXPECT_EQ(Skins::shown(copy->Acessorios.Head), -1) << "−1 shows no head accessory on a copy";
  EXPECT_EQ(Skins::shown(copy->Acessorios.Hand), 1);
  EXPECT_EQ(Skins::shown(copy->Acessorios.Schould), -1);
  EXPECT_FALSE(app.settings().hasKey("skinsave"));
  EXPECT_FALSE(app.settings().hasKey("skinsavehand"));
  EXPECT_EQ(app.settings().getInt("skinsavehead"), 0) << "the device's own choice is not applied to a copy";
}

TEST(Outfit, TheLobbyCharacterDancesOnlyWithTheWaveChosen) {
  // Here -1 stands for nothing stored, since the key is then not written. The value 0 is the wave
  // that Tchau() stores and 1 the choice that Bandeirao() stores.
  for (int chosen : {-1, 1, 0}) {
    SCOPED_TRACE(chosen);
    App app;
    if (chosen >= 0) app.settings().setInt("Anim_Emoji", chosen);
    Skins* menu = dressedCharacter(app);
    menu->lobby = true;
    app.step();
    for (int i = 0; i < 40; ++i) menu->animattionLobby();
    const auto& fired = menu->player_in_lobby->firedTriggers();
    if (chosen != 0) {
      EXPECT_TRUE(fired.empty());
    } else {
      EXPECT_EQ(fired.size(), 41u) << "once at start, then every call";
      // How the 41 triggers divide between the two dances is left open; both only have to turn up
      // at least once.
      EXPECT_GT(menu->player_in_lobby->triggerCount("Dance"), 0);
      EXPECT_GT(menu->player_in_lobby->triggerCount("Dance2"), 0);
    }
  }
}

TEST(Avatar, NeverChosenShowsZeroAndAChoiceIsStored) {
  App app;
  auto& profile = app.shared<InfoPlayerNetwork>();
  // Starts at a value other than 0, so the reset at the first step is visible when no avatar was
  // stored.
  profile.selected_Avatar = 5;
  auto* pictures = app.createObject("Avatar")->addComponent<avatar>();
  pictures->avatares = {"avatar_0", "avatar_1", "avatar_2"};
  pictures->avatar_perfil = app.createObject("avatar_perfil")->addComponent<Image>();
  app.step();
  EXPECT_EQ(pictures->avatar_perfil->sprite(), "avatar_0");
  EXPECT_EQ(profile.selected_Avatar, 0);
  pictures->AttAvatar(2);
  EXPECT_EQ(app.settings().getInt("avatar"), 2);
  EXPECT_EQ(profile.selected_Avatar, 2);
  EXPECT_TRUE(app.log().contains("set int avatar2"));
}

// Bandeirao() and Tchau() write the same "Anim_Emoji" key, so the later call replaces the earlier
// one and each value has to be checked before the next choice is made.
TEST(Effects, EachChoiceIsStoredForTheMatchPlayer) {
  App app;
  auto* choices = app.createObject("efeitos")->addComponent<efeitos>();
  choices->Bandeirao();
  EXPECT_EQ(app.settings().getInt("Anim_Emoji"), 1);
  EXPECT_EQ(app.settings().getString("bandeirao"), "1");
  choices->Tchau();
  EXPECT_EQ(app.settings().getInt("Anim_Emoji"), 0);
  EXPECT_EQ(app.settings().getString("tchauzin"), "0");
  choices->Punho();
  EXPECT_EQ(app.settings().getString("effecthand"), "1");
  choices->Ninja();
  EXPECT_EQ(app.settings().getInt("animType"), 1);
}

TEST(Emotes, AnEmoteAppearsAboveAndBesideThePositionSent) {
  App app;
  // Only this prefab is registered, as it is the only valid emote the test asks for.
  app.prefabs().add("Emote_3", [](App& a) { return a.createObject("Emote_3"); });
  auto* emotes = app.createObject("Player")->addComponent<emojis_Network>();
  emotes->emoji = {"Emote_0", "Emote_1", "Emote_2", "Emote_3"};
  emotes->emojiNetwork(3, Vec3(10.0f, 0.0f, 5.0f));
  // With four names the valid indices are 0 to 3, so 4 is the first one past the end; -1 tests the
  // other side.
  emotes->emojiNetwork(4, Vec3(0.0f));   // no such emote
  emotes->emojiNetwork(-1, Vec3(0.0f));
  GameObject* shown = app.find("Emote_3");
  ASSERT_NE(shown, nullptr);
  // The emote is placed 1 to the side and 2 above the position sent: (10, 0, 5) becomes (11, 2,
  // 5).
  EXPECT_EQ(shown->transform().position(), Vec3(11.0f, 2.0f, 5.0f));
  EXPECT_EQ(app.findObjectsOfType<emojis_Network>().size(), 1u);
  app.runFor(emojis_Network::kEmoteSeconds + 0.1);
  EXPECT_EQ(app.find("Emote_3"), nullptr) << "an emote goes away by itself";
}

}  // namespace
}  // namespace tarrow::test
