// The generic transform mirrors' streams, written on one App and read on another.
#include <gtest/gtest.h>

#include "match/MoveNetwork.h"
#include "match/NetworkLocomotion.h"
#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"
#include "platform/net/StreamReader.h"
#include "platform/net/StreamWriter.h"
#include "platform/physics/Rigidbody.h"

namespace tarrow {
namespace {

// Builds one end of a stream: an object in the given App that carries the component under test.
// The body is added before T because outside a batch a component's Awake runs inside addComponent,
// so T finds the body already on the object. Gravity is off so that a step does not change the
// velocities the test set.
template <class T>
T* mirror(App& app, bool body = false) {
  GameObject* o = app.createObject("Prop");
  if (body) {
    auto* rb = o->addComponent<Rigidbody>();
    rb->setUseGravity(false);
  }
  return o->addComponent<T>();
}

/// The types of an update, in order: 'b' byte, 's' 16-bit int.
std::string typesOf(const net::Bytes& out) {
  // Reads to the end of the update, so a surplus or a lacking value shows up as a different
  // string. A value of another type becomes '?', which no expected string contains.
  std::string types;
  net::StreamReader r(out);
  while (!r.atEnd()) {
    net::Value v;
    r.read(v);
    types += std::holds_alternative<uint8_t>(v) ? 'b' : std::holds_alternative<int16_t>(v) ? 's' : '?';
  }
  return types;
}

/// One stream write of the component (empty: nothing written).
net::Bytes written(net::NetworkObserver& c) {
  // Writing is not a pure query: the component takes what it wrote as its new reference, so a
  // second call without a change in between gives nothing. Call it once per update and keep the
  // bytes.
  net::StreamWriter out;
  c.onSerialize(out);
  return out.take();
}

// Follows one owner through a chain of writes, so each expectation depends on the writes before
// it.
TEST(MoveNetworkStream, SendsOnlyWhatChangedAndNothingAtRest) {
  App ownerApp, otherApp;
  auto* owner = mirror<MoveNetwork>(ownerApp);
  auto* reader = mirror<MoveNetwork>(otherApp);
  owner->transform().setPosition(Vec3(1.0f, 2.0f, 3.0f));
  owner->m_NetworkPosition = owner->transform().position();  // as if it had been created there

  EXPECT_TRUE(written(*owner).empty()) << "still: nothing at all";

  owner->transform().setPosition(Vec3(4.0f, 2.0f, 1.0f));
  net::Bytes moved = written(*owner);
  EXPECT_EQ(typesOf(moved), "bssssss") << "flag byte, position, displacement";
  // Uses a reader of its own for the flag byte, because the component must get the update from its
  // first byte.
  net::StreamReader check(moved);
  EXPECT_EQ(check.next<uint8_t>(), uint8_t(MoveNetwork::Position));
  net::StreamReader in(moved);
  reader->onDeserialize(in, {});
  // Positions travel as 16-bit steps of 1/32.767, about 0.0305 units, so 0.031 allows an error of
  // one step.
  EXPECT_NEAR(reader->m_NetworkPosition.x, 4.0f, 0.031f) << "the first position is not extrapolated";
  // The distance runs from where the copy stands, still the origin, to the target: the root of 16
  // + 4 + 1, about 4.58. The owner's own move was shorter.
  EXPECT_NEAR(reader->m_Distance, glm::length(Vec3(4.0f, 2.0f, 1.0f)), 0.05f);
  EXPECT_TRUE(written(*owner).empty()) << "the written position is the new reference";

  // The displacement is the full move since the last written position, however many
  // intervals it took.
  owner->transform().setPosition(Vec3(4.5f, 2.0f, 1.0f));
  // No write happens between the two moves, so the reference is still x = 4 and the displacement
  // is 6 - 4 = 2, not the last 1.5.
  owner->transform().setPosition(Vec3(6.0f, 2.0f, 1.0f));
  net::Bytes later = written(*owner);
  net::StreamReader again(later);
  again.next<uint8_t>();
  for (int i = 0; i < 3; ++i) again.next<int16_t>();
  // 2 × 32.767 is 65.534, and 65 shows that the fraction is cut off, not rounded.
  EXPECT_EQ(again.next<int16_t>(), int16_t(65)) << "2 units × 32.767";

  // The cases run in order on the same owner and build on each other. The scale set while scaling
  // is not synchronised goes out in the next case, which merely turns the setting on. A negated
  // quaternion is the same rotation but counts as a change, since its components differ.
  struct Case {
    const char* what;
    std::function<void()> change;
    uint8_t flags;
    std::string types;
  } cases[] = {
      {"turned", [&] { owner->transform().setEulerAngles(Vec3(0, 90, 0)); }, MoveNetwork::Rotation, "bsss"},
      {"negated quaternion", [&] { owner->transform().setRotation(-owner->transform().rotation()); }, MoveNetwork::Rotation,
       "bsss"},
      {"scaled without SynchronizeScale", [&] { owner->transform().setLocalScale(Vec3(2.0f)); }, 0, ""},
      {"scaled with it", [&] { owner->SynchronizeScale(true); }, MoveNetwork::Scale, "bsss"},
      {"moved and turned", [&] {
         owner->transform().setPosition(Vec3(0.0f));
         owner->transform().setEulerAngles(Vec3(0, 180, 0));
       }, MoveNetwork::Position | MoveNetwork::Rotation, "bsssssssss"},
      {"moved, position off", [&] {
         owner->SynchronizePosition(false);
         owner->transform().setPosition(Vec3(9.0f));
       }, 0, ""},
  };
  for (auto& c : cases) {
    c.change();
    net::Bytes out = written(*owner);
    EXPECT_EQ(typesOf(out), c.types) << c.what;
    // An empty update has no flag byte to read, so the flags are checked just for cases that send
    // something.
    if (c.flags) EXPECT_EQ(net::StreamReader(out).next<uint8_t>(), c.flags) << c.what;
  }
}

TEST(MoveNetworkStream, BodyVelocitiesTravelAndTheCopySnapsThenCloses) {
  App ownerApp, otherApp;
  auto* owner = mirror<MoveNetwork>(ownerApp, true);
  auto* reader = mirror<MoveNetwork>(otherApp, true);
  owner->m_Rigidbody->setVelocity(Vec3(0.0f, 0.0f, 5.0f));
  owner->m_Rigidbody->setAngularVelocity(Vec3(0.0f, 1.0f, 0.0f));
  owner->transform().setPosition(Vec3(0.0f, 0.0f, 20.0f));
  net::Bytes out = written(*owner);
  // Twelve numbers follow the flag byte: three each for position, displacement, velocity and
  // angular velocity.
  EXPECT_EQ(typesOf(out), "b" + std::string(12, 's'));
  EXPECT_EQ(net::StreamReader(out).next<uint8_t>(),
            uint8_t(MoveNetwork::Position | MoveNetwork::RigidbodyVelocity | MoveNetwork::RigidbodyAngularVelocity));
  net::StreamReader in(out);
  reader->onDeserialize(in, {});
  EXPECT_NEAR(reader->m_Rigidbody->velocity().z, 5.0f, 0.031f) << "velocities are set at once";
  EXPECT_NEAR(reader->m_Rigidbody->angularVelocity().y, 1.0f, 0.031f);

  reader->m_Rigidbody->setKinematic(true);  // only the smoothing moves it here
  reader->m_Rigidbody->setVelocity(Vec3(0.0f));
  otherApp.step();
  EXPECT_NEAR(reader->transform().position().z, 20.0f, 0.031f) << "the first received pose is taken at once";

  // A later target is extrapolated by the update's age (displacement × lag) and approached
  // over about ten frames, a tenth of the gap at receipt each.
  owner->transform().setPosition(Vec3(0.0f, 0.0f, 30.0f));
  net::Bytes step2 = written(*owner);
  net::StreamReader next(step2);
  // Read right before the update is handed over, with no step in between, so that its age is
  // exactly the 0.05 s subtracted below.
  double now = otherApp.shared<net::RoomClient>().serverTime();
  reader->onDeserialize(next, {.sender = 1, .sentServerTime = now - 0.05});
  EXPECT_NEAR(reader->m_NetworkPosition.z, 30.5f, 0.04f) << "10 units × 0.05 s ahead";
  otherApp.step();
  // The gap at receipt is 30.5 - 20 = 10.5, and a tenth of it takes the copy to 21.05 in one
  // frame.
  EXPECT_NEAR(reader->transform().position().z, 21.05f, 0.05f);
  otherApp.runFrames(8);
  // Nine frames in all have covered 9 × 1.05 = 9.45, which puts the copy at 29.45. Two more bring
  // it to the target, where it stops instead of running past.
  EXPECT_LT(reader->transform().position().z, 30.0f);
  otherApp.runFrames(2);
  EXPECT_NEAR(reader->transform().position().z, reader->m_NetworkPosition.z, 0.001f);
}

TEST(NetworkLocomotionStream, OnlyTheSettingsChosenTravel) {
  App ownerApp, otherApp;
  auto* owner = mirror<NetworkLocomotion>(ownerApp);
  auto* reader = mirror<NetworkLocomotion>(otherApp);
  owner->transform().setPosition(Vec3(7.0f, 0.0f, 0.0f));
  owner->transform().setEulerAngles(Vec3(0.0f, 45.0f, 0.0f));
  // No flag byte goes ahead of the numbers, unlike in the other component's stream, so the update
  // does not say what it holds.
  EXPECT_EQ(typesOf(written(*owner)), "ssssss") << "position then rotation";

  // Both ends must have the same settings: a reader still expecting a position would take the
  // three rotation numbers for one.
  owner->position = reader->position = false;
  net::Bytes out = written(*owner);
  EXPECT_EQ(typesOf(out), "sss");
  net::StreamReader in(out);
  reader->onDeserialize(in, {.sender = 1, .sentServerTime = 0.0});
  EXPECT_EQ(reader->m_NetworkPosition, Vec3(0.0f)) << "no position read";
  EXPECT_LT(maths::angle(reader->m_NetworkRotation, maths::fromEuler(Vec3(0, 45, 0))), 0.1f);
  // The angle is measured from the copy's own rotation, still unturned, to the received 45 degrees
  // of yaw.
  EXPECT_NEAR(reader->m_Angle, 45.0f, 0.1f);
  // The reader must use up exactly what was written, or whatever follows in the same stream would
  // be read out of place.
  EXPECT_TRUE(in.atEnd());

  owner->rotation = false;
  EXPECT_TRUE(written(*owner).empty()) << "both off: nothing";
}

}  // namespace
}  // namespace tarrow
