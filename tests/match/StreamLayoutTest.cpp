// The player and match-clock streams, written by the owner's App and read by another App.
#include <gtest/gtest.h>

#include "match/AsteroidsGameManager.h"
#include "match/NetworkCompression.h"
#include "match/Player_NetConfig.h"
#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/net/StreamReader.h"
#include "platform/net/StreamWriter.h"
#include "scenes/MatchPrefabs.h"

namespace tarrow {
namespace {

// Hands the match player's stream and the match clock's from one App to another without a room, to
// fix the number, types and order of the values. For the player, a test fills the owner's animator
// and network record, serialises them, and lets the remote copy read the result into its own.
// Streams with a wrong type are put together by hand to show where reading stops and what the copy
// keeps. The writer and the reader must change together, since a value of another type ends the
// read.
Player_NetConfig* makePlayer(App& app) {
  registerMatchPrefabs(app);
  GameObject* o = app.instantiate(kPlayerPrefab);
  return o->getComponent<Player_NetConfig>();
}

class StreamLayoutTest : public ::testing::Test {
 protected:
  App writerApp{{.device = "owner"}};
  App readerApp{{.device = "remote"}};
  Player_NetConfig* owner = makePlayer(writerApp);
  Player_NetConfig* remote = makePlayer(readerApp);
};

TEST_F(StreamLayoutTest, PlayerStreamCarriesTheTwentyTwoValuesInOrder) {
  owner->transform().setPosition(Vec3(10.0f, 2.0f, -30.5f));
  owner->transform().setEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
  // The movement values are taken from the animator's parameters, whereas the outfit and the
  // action flags come from the controller and its network record, so a test has to fill both
  // sides.
  Animator* a = owner->net.anim.get();
  a->setFloat("VerticalSpeed", -3.0f);
  a->setFloat("PlanarSpeed", 5.5f);
  a->setFloat("HorizontalAxis", 0.5f);
  a->setFloat("VerticalAxis", 1.0f);
  a->setFloat("Height", 2.25f);
  a->setBool("Grounded", true);
  a->setBool("Stable", false);
  a->setBool("Jetpack", true);
  a->setBool("Dance", true);
  // Dash is set only in the record, yet the copy must show it in its animator as well as in its
  // own record.
  owner->net.Dash = true;
  owner->net.skin = 4;
  owner->net.head = 7;
  owner->net.hand = 2;
  owner->net.schould = -1;
  owner->net.animeType = 1;
  owner->net.attack = true;
  owner->attack2 = true;
  owner->net.EffectHand = true;

  net::StreamWriter out;
  owner->onSerialize(out);
  EXPECT_EQ(out.count(), 3 + 3 + 10 + 4 + 6) << "two vectors as three shorts each, then 16 values";

  // The exact types in order: a reader that expects another type stops there.
  net::StreamReader types(out.data());
  // Six shorts hold the two vectors and five the animator's floats, which this stream packs into
  // 16 bits; the qualification stream sends its floats whole.
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(types.next<int16_t>()) << "value " << i;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(types.next<bool>()) << "anim bool " << i;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(types.next<int32_t>()) << "outfit/animeType " << i;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(types.next<bool>()) << "flag " << i;
  EXPECT_TRUE(types.atEnd());

  net::StreamReader in(out.data());
  remote->onDeserialize(in, {.sender = 1, .sentServerTime = 0.0});
  const Serealize_NetConfig& r = remote->net;
  EXPECT_NEAR(r.m_NetworkPosition.x, 10.0f, 0.031f);
  EXPECT_NEAR(r.m_NetworkPosition.z, -30.5f, 0.031f);
  // Rotations are compared by the angle between them because of the 16-bit rounding, and because a
  // quaternion and its negative describe the same rotation.
  EXPECT_LT(maths::angle(r.m_NetworkRotation, maths::fromEuler(Vec3(0, 90, 0))), 0.1f);
  Animator* b = r.anim.get();
  struct { const char* name; float value; } floats[] = {
      {"VerticalSpeed", -3.0f}, {"PlanarSpeed", 5.5f}, {"HorizontalAxis", 0.5f}, {"VerticalAxis", 1.0f}, {"Height", 2.25f}};
  for (auto& f : floats) EXPECT_NEAR(b->getFloat(f.name), f.value, 0.031f) << f.name;
  EXPECT_TRUE(b->getBool("Grounded"));
  EXPECT_FALSE(b->getBool("Stable"));
  EXPECT_TRUE(b->getBool("Dash")) << "value 10 is the record's Dash flag";
  EXPECT_TRUE(b->getBool("Jetpack"));
  EXPECT_TRUE(b->getBool("Dance"));
  EXPECT_EQ(r.skin, 4);
  EXPECT_EQ(r.head, 7);
  EXPECT_EQ(r.hand, 2);
  EXPECT_EQ(r.schould, -1);
  EXPECT_EQ(r.animeType, 1);
  EXPECT_TRUE(r.Dash);
  EXPECT_TRUE(r.attack);
  EXPECT_FALSE(r.hit);
  EXPECT_TRUE(remote->attack2);
  EXPECT_TRUE(r.EffectHand);
  // The copy is still at the origin, so the expected distance is √(100 + 4 + 930.25) ≈ 32.16.
  EXPECT_NEAR(r.m_Distance, glm::length(Vec3(10.0f, 2.0f, -30.5f)), 0.05f) << "measured against the copy's own pose";
  EXPECT_NEAR(r.m_Angle, 90.0f, 0.1f);
}

TEST_F(StreamLayoutTest, WrongTypeEndsTheReadAndKeepsEarlierValues) {
  net::StreamWriter out;
  NetworkCompression::SendCompressedVector3(out, Vec3(5.0f, 0.0f, 0.0f));
  NetworkCompression::SendCompressedVector3(out, Vec3(0.0f));
  for (int i = 0; i < 5; ++i) out.write(NetworkCompression::FloatToShort(1.0f));
  for (int i = 0; i < 5; ++i) out.write(true);
  // Everything up to the fifth animator flag follows the layout, so the fault sits exactly at the
  // first outfit number.
  out.write(3.0f);  // skin as a float: not the layout
  // This integer would be a valid head value. If the reader merely stepped over the bad skin and
  // went on, the head would become 9, so its staying at −1 shows that the read ends there.
  out.write(int32_t(9));

  net::StreamReader in(out.data());
  remote->onDeserialize(in, {});
  EXPECT_NEAR(remote->net.m_NetworkPosition.x, 5.0f, 0.031f);
  EXPECT_TRUE(remote->net.anim->getBool("Dance")) << "values before the fault stay applied";
  EXPECT_EQ(remote->net.skin, -1) << "the faulty value and everything after it are skipped";
  EXPECT_EQ(remote->net.head, -1);
  EXPECT_EQ(remote->net.m_Distance, 0.0f) << "no measurement after a broken update";
}

TEST(MatchClockStreamTest, OneSixtyFourBitFloat) {
  App a, b;
  auto* writer = a.createObject("GameController")->addComponent<AsteroidsGameManager>();
  auto* reader = b.createObject("GameController")->addComponent<AsteroidsGameManager>();
  writer->timeView = 123.25;
  net::StreamWriter out;
  writer->onSerialize(out);
  ASSERT_EQ(out.count(), 1);
  net::StreamReader in(out.data());
  reader->onDeserialize(in, {});
  EXPECT_EQ(reader->timeView, 123.25);

  net::StreamWriter wrong;
  // The f suffix matters: a plain 50.0 is a double, which is the clock's own type and would be
  // accepted. A value other than 123.25 makes a mistaken read visible.
  wrong.write(50.0f);
  net::StreamReader wrongIn(wrong.data());
  reader->onDeserialize(wrongIn, {});
  EXPECT_EQ(reader->timeView, 123.25) << "a 32-bit float is not the clock";
}

}  // namespace
}  // namespace tarrow
