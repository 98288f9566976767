// The qualification controller's stream (21 values, full floats, strings), written by the
// owner's App and read by another, and what a remote copy makes of it.
#include <gtest/gtest.h>

#include "economy/Skins.h"
#include "match/NetworkConfig.h"
#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/net/StreamReader.h"
#include "platform/net/StreamWriter.h"
#include "platform/ui/Text.h"
#include "scenes/MatchPrefabs.h"

namespace tarrow {
namespace {

// Writes a qualification character's state in one App and reads it in another, with no room
// between them: the bytes go by hand from onSerialize to onDeserialize. Tests set fields on the
// owner, take the bytes with written() and inspect the remote copy. Streamed values land in the
// copy's fields at once, but its outfit changes only at the next timed refresh. The outfit tests
// therefore step the reader's App once first, because that frame does the first refresh and starts
// the schedule.
NetworkConfig* makeQualifier(App& app) {
  registerMatchPrefabs(app);
  return app.instantiate(kQualifyPlayerPrefab)->getComponent<NetworkConfig>();
}

class QualifyStreamTest : public ::testing::Test {
 protected:
  App writerApp{{.device = "owner"}};
  App readerApp{{.device = "remote"}};
  // Members are initialised in the order of declaration, so both Apps must stay above the
  // characters that are built in them.
  NetworkConfig* owner = makeQualifier(writerApp);
  NetworkConfig* remote = makeQualifier(readerApp);

  net::Bytes written() {
    net::StreamWriter out;
    owner->onSerialize(out);
    // This makes 25 items: six shorts for position and rotation, five floats, four flags,
    // nickname, badge, guild name, four outfit numbers and three more flags.
    EXPECT_EQ(out.count(), 3 + 3 + 5 + 4 + 1 + 1 + 1 + 4 + 3) << "two vectors as three shorts, then 19 values";
    return out.take();
  }
};

TEST_F(QualifyStreamTest, TwentyOneValuesWithIdentityAndOutfitReachTheCopy) {
  owner->transform().setPosition(Vec3(3.0f, 1.0f, 40.0f));
  owner->transform().setEulerAngles(Vec3(0.0f, 180.0f, 0.0f));
  owner->VerticalSpeed = -2.5f;
  // This value and the height of 0.001 have digits finer than the 0.031 tolerance allowed to the
  // 16-bit vector parts, so the exact comparisons below show that they were sent whole.
  owner->PlanarSpeed = 5.123456f;
  owner->HorizontalAxis = 0.25f;
  owner->VerticalAxis = 1.0f;
  owner->Height = 0.001f;
  owner->Grounded = true;
  owner->Stable = false;
  owner->Dash = true;
  owner->nickname = "Ana";
  owner->verificado->setActive(true);
  owner->guildname = "Guilda:Onças";
  owner->skinEscolhida = 15;  // the last skin, and the first of the ninja set
  owner->currentAcessorioHead = 2;
  owner->currentAcessorioHand = -1;
  owner->currentAcessorioSchould = 1;
  owner->Dance = true;
  owner->vip = true;
  owner->vivo = false;
  net::Bytes bytes = written();

  // A separate reader walks the bytes for their types alone. Each check asks whether a value of
  // that type came next, not what it was, so the flag written as false passes too.
  net::StreamReader types(bytes);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(types.next<int16_t>()) << "vector value " << i;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(types.next<float>()) << "animation floats travel whole, " << i;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(types.next<bool>());
  EXPECT_EQ(types.next<std::string>(), "Ana");
  EXPECT_TRUE(types.next<bool>());
  EXPECT_EQ(types.next<std::string>(), "Guilda:Onças");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(types.next<int32_t>());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(types.next<bool>());
  EXPECT_TRUE(types.atEnd());

  readerApp.step();  // the copy starts as a remote one (nobody owns it here)
  net::StreamReader in(bytes);
  remote->onDeserialize(in, {});
  EXPECT_NEAR(remote->m_NetworkPosition.z, 40.0f, 0.031f);
  EXPECT_EQ(remote->PlanarSpeed, 5.123456f) << "no 16-bit squeeze";
  EXPECT_EQ(remote->Height, 0.001f);
  EXPECT_TRUE(remote->Grounded);
  EXPECT_TRUE(remote->Dash);
  EXPECT_EQ(remote->nickname, "Ana");
  EXPECT_TRUE(remote->verificado->activeSelf()) << "the badge follows value 13 at once";
  EXPECT_EQ(remote->GuildnameTxt->text(), "Guilda:Onças");
  EXPECT_EQ(remote->skinEscolhida, 15);
  EXPECT_EQ(remote->currentAcessorioSchould, 1);
  EXPECT_TRUE(remote->Dance);
  EXPECT_TRUE(remote->vip);
  EXPECT_FALSE(remote->vivo);
  EXPECT_NEAR(remote->m_Angle, 180.0f, 0.1f);
  // The copy still stands unturned at the origin, so the distance is the length of the sent
  // position, √(9 + 1 + 1600) ≈ 40.12, and the angle is the full half turn.
  EXPECT_NEAR(remote->m_Distance, glm::length(Vec3(3.0f, 1.0f, 40.0f)), 0.05f);

  // The copy refreshed its outfit on its first frame; the next refresh, 3 s later, shows the
  // streamed one: ninja set, wings and a yellow name.
  EXPECT_EQ(remote->anim->animationSet(), "normal");
  readerApp.runFor(3.1);
  EXPECT_EQ(remote->anim->animationSet(), "ninja");
  EXPECT_EQ(remote->shownOutfit, (std::array<int32_t, 4>{15, 2, -1, 1}));
  auto* outfit = remote->gameObject().getComponentInChildren<Skins>(true);
  ASSERT_NE(outfit, nullptr);
  // Index 15 is read on the next line, so the list must hold at least 16 materials; the fatal
  // check stops the test before an out-of-range access.
  ASSERT_GT(outfit->materias.size(), 15u);
  EXPECT_EQ(outfit->shownMaterial(), outfit->materias[15].name);
  EXPECT_EQ(Skins::shown(outfit->Acessorios.Head), 2);
  EXPECT_EQ(Skins::shown(outfit->Acessorios.Schould), 1);
  EXPECT_TRUE(remote->asaVIP->activeSelf());
  EXPECT_EQ(remote->anim->getFloat("PlanarSpeed"), 5.123456f);
  EXPECT_TRUE(remote->anim->getBool("Dance"));
}

TEST_F(QualifyStreamTest, RemoteOutfitIsReappliedOnAGrowingSchedule) {
  readerApp.step();
  struct Case {
    int skin;
    const char* set;
  } cases[] = {{14, "normal"}, {15, "ninja"}, {0, "normal"}};
  // After the first frame's refresh the next ones come 3 s, then 6 s, then 9 s apart.
  double next = readerApp.time(), gap = 3.0;
  for (const Case& c : cases) {
    // Counted from the first refresh, the next ones are due at 3, 3 + 6 = 9 and 9 + 9 = 18 s.
    // Adding up the gaps from one starting time keeps small overshoots of the clock from piling
    // up.
    next += gap;
    gap += 3.0;
    owner->skinEscolhida = c.skin;
    net::Bytes bytes = written();
    net::StreamReader in(bytes);
    remote->onDeserialize(in, {});
    int before = remote->outfitRefreshes;
    // The run stops 0.1 s before the refresh is due and the next one ends 0.1 s after it, so
    // exactly one refresh must fall in between.
    readerApp.runFor(next - 0.1 - readerApp.time());
    EXPECT_EQ(remote->outfitRefreshes, before) << "not yet, skin " << c.skin;
    readerApp.runFor(0.2);
    EXPECT_EQ(remote->outfitRefreshes, before + 1) << c.skin;
    EXPECT_EQ(remote->anim->animationSet(), c.set) << c.skin;
  }
}

TEST_F(QualifyStreamTest, AWrongTypeEndsTheReadKeepingEarlierValues) {
  net::Bytes bytes = written();
  net::StreamWriter broken;
  net::StreamReader source(bytes);
  // The six vector shorts are copied unchanged, so the read gets through position and rotation and
  // fails at the first animation float.
  for (int i = 0; i < 6; ++i) broken.write(*source.next<int16_t>());
  for (int i = 0; i < 5; ++i) broken.write(int16_t(1));  // shorts where floats belong
  net::StreamReader in(broken.data());
  remote->nickname = "before";
  remote->onDeserialize(in, {});
  EXPECT_EQ(remote->nickname, "before");
  // The position did arrive intact, yet the distance stays zero: it is worked out only when the
  // whole update has been read.
  EXPECT_EQ(remote->m_Distance, 0.0f) << "no measurement after a broken update";
}

}  // namespace
}  // namespace tarrow
