// The outfit chosen on one device worn (and drawn in its skin's colour) by that player's copies
// on the other devices, and an emote sent in a match shown above and beside the sender on
// every device.
#include "MatchTable.h"

#include <gtest/gtest.h>

#include "economy/RewardTables.h"
#include "economy/Skins.h"
#include "economy/emojis_Network.h"
#include "platform/engine/Renderer.h"
#include "scenes/OutfitKit.h"

namespace tarrow::testing {
namespace {

class CosmeticsMatchTest : public ::testing::Test, public MatchTable {
 protected:
  static Player_NetConfig* own(App& app) { return playerOf(app, room(app).localActor()); }
  // Add all devices before calling this, since it uses the first one's catalogue and waits until
  // each device shows as many players as there are devices. The extra 1.5 s lets outfits and other
  // player data reach the copies.
  void play() {
    ASSERT_TRUE(meetInRoom(roomkinds::custom, 0));
    ASSERT_TRUE(loadCourse(devices[0]->shared<Catalogue>().custom(0)->NameScene));
    ASSERT_TRUE(sim.runUntil([&] { return everyoneHasPlayers(devices.size()); }, 8.0));
    sim.runFor(1.5);
  }
  static Skins* outfitOf(Player_NetConfig* player) { return player->getComponent<Skins>(); }
  /// The colour the window draws the character's body (the model's own mesh) in.
  static Color bodyColour(Skins* outfit) {
    auto* body = outfit->personagem->getComponent<Renderer>();
    // Without a renderer the colour is clear, so a missing body shows up as a failed colour
    // comparison instead of a null access.
    return body ? body->material().color : Color::clear();
  }
};

TEST_F(CosmeticsMatchTest, TheOutfitChosenOnOneDeviceIsWornByItsCopiesElsewhere) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  {
    // Ana dresses the menu character: skin 5, crown (head 2), hammer (hand 1), parrot (shoulder 0).
    GameObject* menu = ana.createObject("Character");
    Skins* choice = addOutfit(ana, menu, ana.createObject("personagem", menu), ana.createObject("head", menu),
                              ana.createObject("hand", menu), ana.createObject("schould", menu));
    // Lets the new outfit component start before the choices are made on it.
    ana.step();
    choice->colocarSkin(5);
    choice->activeHead(2);
    choice->activeHand(1);
    choice->activeSchould(0);
  }
  play();
  // The actor number names the same player on both devices, so it finds Ana's own character on
  // hers and her copy on Bia's.
  const int anaActor = room(ana).localActor();
  const auto& skins = ana.shared<RewardTables>().skinMaterials;
  for (App* device : {&ana, &bia}) {
    SCOPED_TRACE(device->device());
    Skins* worn = outfitOf(playerOf(*device, anaActor));
    ASSERT_NE(worn, nullptr);
    // The name and the colour are checked separately, because the right material could be recorded
    // while the body is still drawn in another colour.
    EXPECT_EQ(worn->shownMaterial(), "Pirata");
    EXPECT_EQ(bodyColour(worn), skins.at(5).color) << "drawn in the skin's colour";
    // shown() gives the index of the visible accessory, or -1 when none is visible, as for Bia's
    // empty hand below.
    EXPECT_EQ(Skins::shown(worn->Acessorios.Head), 2);
    EXPECT_EQ(Skins::shown(worn->Acessorios.Hand), 1);
    EXPECT_EQ(Skins::shown(worn->Acessorios.Schould), 0);
  }
  Skins* biaOnAna = outfitOf(playerOf(ana, room(bia).localActor()));
  EXPECT_EQ(biaOnAna->shownMaterial(), "Padrao") << "Bia chose nothing: the default skin";
  EXPECT_EQ(bodyColour(biaOnAna), skins.at(0).color);
  // Guards the checks above: if both skins had the same colour, they could not tell a copied
  // outfit from the default one.
  EXPECT_NE(bodyColour(biaOnAna), bodyColour(outfitOf(playerOf(ana, anaActor)))) << "two skins, two colours";
  EXPECT_EQ(Skins::shown(biaOnAna->Acessorios.Hand), -1);
  // Ana's skin 5 is worn by her copy here but must not be saved as Bia's own choice.
  EXPECT_EQ(bia.settings().getInt("skinsave"), 0) << "a copy stores nothing on the device that shows it";
}

TEST_F(CosmeticsMatchTest, AnEmoteIsShownAboveAndBesideTheSenderOnEveryDevice) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  play();
  Player_NetConfig* sender = own(ana);
  auto* emotes = sender->getComponent<emojis_Network>();
  EXPECT_TRUE(emotes->canvasGeral->activeSelf()) << "the owner's emote panel";
  // The same player's copy on Bia's device keeps its panel closed, so only the owner can pick
  // emotes for that character.
  EXPECT_FALSE(playerOf(bia, room(ana).localActor())->getComponent<emojis_Network>()->canvasGeral->activeSelf());

  // Read before sending, because the emote is placed from where the sender stood at that moment.
  const Vec3 sentFrom = sender->transform().position();
  emotes->selectEmoji(2);
  EXPECT_FALSE(emotes->canvasbtns->activeSelf()) << "the buttons close when an emote is sent";
  sim.runFor(0.5);
  for (App* device : {&ana, &bia}) {
    SCOPED_TRACE(device->device());
    GameObject* shown = device->find(emotePrefab(2));
    ASSERT_NE(shown, nullptr);
    // The comparison is exact, so both devices must work from the position that was sent and not
    // from a copy's smoothed one.
    EXPECT_EQ(shown->transform().position(), sentFrom + Vec3(1.0f, 2.0f, 0.0f));
  }
}

}  // namespace
}  // namespace tarrow::testing
