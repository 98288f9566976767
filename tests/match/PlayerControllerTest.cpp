// The player controller on the owner's device and on the remote copies.
#include "MatchTable.h"

#include <gtest/gtest.h>

#include "platform/engine/Animator.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/kit/CharacterActor.h"
#include "platform/kit/TouchInput.h"
#include "platform/physics/Collider.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "profile/InfoPlayerNetwork.h"

namespace tarrow::testing {
namespace {

// Plays custom matches with one or two simulated devices on a shared virtual clock and compares a
// character on its owner's App with the copy of it on the other device. Stored settings and
// profile values are written before play(), so they are in place when the characters appear. A
// test then drives touch input or sets fields on the controller from own(), lets the clock run,
// and reads the other device's copy through playerOf(). The nameplate test needs no room: it
// instantiates the player prefab in a fresh App and calls Status directly.
class PlayerControllerTest : public ::testing::Test, public MatchTable {
 protected:
  static Player_NetConfig* own(App& app) { return playerOf(app, room(app).localActor()); }

  /// The devices play the catalogue entry's course in a custom room, their characters landed.
  void play(int entry) {
    ASSERT_TRUE(playCustom(entry));
    sim.runFor(1.5);
  }
};

TEST_F(PlayerControllerTest, DashFlagLastsPointEightSecondsAndTheButtonReturnsAtOnePointThree) {
  App& ana = addDevice("Ana");
  play(0);
  Player_NetConfig* p = own(ana);
  CanvasGroup* button = p->scene_config->btn_dash.get();
  ana.shared<TouchInput>().press("Dash");
  ASSERT_TRUE(sim.runUntil([&] { return p->net.Dash; }, 0.1)) << "the brain's dash action sets the flag";
  ana.shared<TouchInput>().release("Dash");
  double dashAt = sim.now();
  EXPECT_TRUE(p->net.Dash);
  EXPECT_FALSE(button->interactable());
  // The samples fall 0.05 s either side of the 0.8 s limit, at 0.75 and 0.85 s, and then at 1.35
  // s, just past 1.3. Time counts from the moment the poll above first saw the flag, so this
  // margin has to stay wider than one simulation step.
  sim.runFor(0.75);
  EXPECT_TRUE(p->net.Dash);
  sim.runFor(0.1);
  EXPECT_FALSE(p->net.Dash) << "cleared 0.8 s after the dash at " << dashAt;
  EXPECT_FALSE(button->interactable());
  sim.runFor(0.5);
  EXPECT_TRUE(button->interactable()) << "usable again 1.3 s after the dash began";
  EXPECT_TRUE(button->blocksRaycasts());
}

TEST_F(PlayerControllerTest, JumpSoundsAndLandingSmokeReachEveryCopyFootstepsFollowTheRun) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  play(0);
  Player_NetConfig* p = own(ana);
  Player_NetConfig* copy = playerOf(bia, room(ana).localActor());
  TouchInput& touch = ana.shared<TouchInput>();
  touch.press("Jump");
  // One step runs between press and release so that a frame sees the button down; the two calls
  // back to back would lift it before any frame had run.
  sim.step();
  touch.release("Jump");
  ASSERT_TRUE(sim.runUntil([&] { return !p->characterActor->isGrounded(); }, 0.5));
  EXPECT_EQ(p->playerAudio->oneShots(), std::vector<std::string>{"jump"});
  ASSERT_TRUE(sim.runUntil([&] { return p->characterActor->isGrounded(); }, 3.0));
  // The landing smoke is an effect of its own, spawned at the player on every device.
  auto smokes = [](App& app) {
    int n = 0;
    // The search returns particle systems of other effects too, so the object's name picks out the
    // smoke; the comparison adds 1 for a match and 0 otherwise.
    for (auto* fx : app.findObjectsOfType<ParticleSystem>()) n += fx->gameObject().name() == "SmokeFallEffect";
    return n;
  };
  // This has to be read right after the owner touches down. A smoke sent at the take-off would
  // have arrived during the flight, while the landing smoke is still on its way, so running the
  // clock any further first would spoil the check.
  EXPECT_EQ(smokes(bia), 0) << "no smoke at the take-off";
  ASSERT_TRUE(sim.runUntil([&] { return smokes(bia) == 1; }, 0.5)) << "landing smoke on the other device";
  EXPECT_EQ(smokes(ana), 1) << "and on the owner's own copy";
  EXPECT_FALSE(p->isGroundFall);

  EXPECT_FALSE(p->footStep->isPlaying());
  touch.setAxis("Vertical", 1.0f);
  sim.runFor(0.5);
  EXPECT_TRUE(p->footStep->isPlaying());
  EXPECT_TRUE(p->trail->isPlaying());
  touch.setAxis("Vertical", 0.0f);
  sim.runFor(1.0);
  EXPECT_FALSE(p->footStep->isPlaying());
  EXPECT_FALSE(p->trail->isPlaying()) << "standing still, whatever speed of physics noise the body reports";
}

TEST_F(PlayerControllerTest, IceCourseMakesEverySlopeSlideForTheOwnerOnly) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  play(3);  // Super ice block
  EXPECT_EQ(own(ana)->characterActor->slopeLimit(), 0.0f);
  Player_NetConfig* copy = playerOf(bia, room(ana).localActor());
  EXPECT_FALSE(copy->characterActor->enabled()) << "remote copies do no physics";
  // The copy's limit stays above zero although it stands on the same ice course, which shows that
  // the change is made on the owner's character alone.
  EXPECT_GT(copy->characterActor->slopeLimit(), 0.0f);
}

TEST_F(PlayerControllerTest, RemoteCopyKeepsTheDefaultOutfitUntilTheStreamBringsOneThenAppliesItOnce) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  ana.settings().setInt("skinsave", 3);
  ana.settings().setInt("skinsavehead", 2);
  ana.settings().setInt("animType", 1);
  auto& profile = ana.shared<InfoPlayerNetwork>();
  profile.status = "vip";
  profile.verificado = "sim";
  profile.namePlayer = "Ana";
  profile.guilda = "[LOBO]";
  play(0);
  Player_NetConfig* copy = playerOf(bia, room(ana).localActor());
  // The array begins with the skin and has the head third: 3 and 2 are the values stored above,
  // and the two accessories without a stored value stay at −1. The qualification controller's
  // array has the head second, so expectations can't be copied between the two.
  EXPECT_EQ(copy->shownOutfit, (std::array<int, 4>{3, -1, 2, -1}));
  EXPECT_EQ(copy->outfitChanges, 2) << "the default at creation, then the streamed outfit once";
  EXPECT_EQ(copy->net.anim->animationSet(), "ninja");
  EXPECT_EQ(ana.settings().getInt("skinsavehand"), -1) << "absent outfit keys are stored as −1";
  sim.runFor(1.0);
  // The stream goes on during this second with the same outfit, so a count still at 2 means that
  // repeated values don't dress the copy again.
  EXPECT_EQ(copy->outfitChanges, 2);
  // The guild text goes straight in front of the name without a separator, so brackets or spaces
  // have to be part of the stored guild.
  EXPECT_EQ(copy->Name_txt->text(), "[LOBO]Ana") << "the buffered nameplate call reached the copy";
  EXPECT_TRUE(copy->VIP_ASAOBJ->activeSelf());
  EXPECT_TRUE(copy->Verificado->activeSelf());
}

TEST_F(PlayerControllerTest, FireFistEmoteButtonAndPunchVolumeFollowTheOwner) {
  App& ana = addDevice("Ana");
  App& bia = addDevice("Bia");
  ana.settings().setInt("effecthand", 1);
  ana.settings().setInt("bandeirao", 1);
  ana.settings().setInt("Anim_Emoji", 1);
  play(0);
  Player_NetConfig* p = own(ana);
  EXPECT_TRUE(p->net.effectHand[0]->activeSelf());
  EXPECT_TRUE(p->net.effectHand[1]->activeSelf());
  GameObject* button = p->net.btn_bandeirao.get();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->activeSelf());
  // The stored Anim_Emoji value is the index into the sprite list, here 1, and the picture sits
  // two levels below the button. Changing the button's hierarchy breaks this lookup.
  EXPECT_EQ(button->transform().child(0)->transform().child(0)->getComponent<Image>()->sprite(), p->Anim_Emoji_SPRITE[1]);
  EXPECT_FALSE(own(bia)->net.btn_bandeirao->activeSelf()) << "no emote owned on Bia's device";

  Player_NetConfig* copy = playerOf(bia, room(ana).localActor());
  EXPECT_TRUE(copy->net.effectHand[1]->activeSelf()) << "the fist effect travels with the stream";
  EXPECT_FALSE(copy->trigger_Impact->enabled());
  // The flag is set by hand in place of a real punch. The 0.3 s after each change leaves time for
  // the stream to carry it and for the copy to act on it.
  p->net.attack = true;
  sim.runFor(0.3);
  EXPECT_TRUE(copy->trigger_Impact->enabled()) << "a punch in progress arms the copy's fist volume";
  p->net.attack = false;
  sim.runFor(0.3);
  EXPECT_FALSE(copy->trigger_Impact->enabled());
}

// A status and the nameplate expected for it; wings stands for both the wings object and the VIP
// label, which are shown or hidden together.
struct NameplateCase {
  const char* status;
  bool wings;
  Color colour;
};

TEST(NameplateTest, StatusDecidesWingsAndNameColour) {
  // The yellow is 235/255 green and 4/255 blue, written out to float precision because the colours
  // are compared with EXPECT_EQ and no tolerance. The last two rows show that an empty status and
  // an unlisted one end up the same: white, without wings.
  const NameplateCase cases[] = {
      {"vip", true, {1.0f, 0.92156863f, 0.015686275f, 1.0f}}, {"betavip", true, {1.0f, 0.92156863f, 0.015686275f, 1.0f}},
      {"gm", true, Color::red()}, {"adm", true, Color::red()}, {"influencer", true, Color::red()},
      {"", false, Color::white()}, {"banido", false, Color::white()}};
  for (const auto& c : cases) {
    // A new App for each case keeps wings or a colour set by one status from carrying over into
    // the next.
    App app;
    registerCourseScenes(app);
    Player_NetConfig* p = app.instantiate("Player")->getComponent<Player_NetConfig>();
    p->Status(c.status, "nao", "Nick", "");
    EXPECT_EQ(p->VIP_ASAOBJ->activeSelf(), c.wings) << c.status;
    EXPECT_EQ(p->VIP_TXT->activeSelf(), c.wings) << c.status;
    EXPECT_EQ(p->Name_txt->color(), c.colour) << c.status;
    EXPECT_EQ(p->Name_txt->text(), "Nick") << c.status;
    EXPECT_FALSE(p->Verificado->activeSelf());
  }
  App app;
  registerCourseScenes(app);
  Player_NetConfig* p = app.instantiate("Player")->getComponent<Player_NetConfig>();
  p->VIP_ASAOBJ.reset();
  p->Status("vip", "sim", "Nick", "G");
  EXPECT_FALSE(p->Verificado->activeSelf()) << "missing wings stop the nameplate there";
  EXPECT_EQ(p->Name_txt->text(), "");
}

}  // namespace
}  // namespace tarrow::testing
