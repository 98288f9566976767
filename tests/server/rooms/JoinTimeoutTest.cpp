// A create or join the server never answers in time ends in the join failure, and the late
// answer does not pull the player into a room it was told it did not get.
#include <gtest/gtest.h>

#include "RoomTestKit.h"
#include "server/rooms/Simulation.h"

namespace tarrow::rooms::test {
namespace {

TEST(JoinTimeout, AnUnansweredCreateFailsAndItsLateAnswerIsGivenBack) {
  Simulation sim;
  App& app = sim.addApp("ana");
  auto& room = app.shared<net::RoomClient>();
  room.setNickname("ana");
  Recorder events(room);
  ASSERT_TRUE(room.connectUsingSettings());
  ASSERT_TRUE(sim.runUntil([&] { return room.isConnectedAndReady(); }, 5.0));

  sim.setRoundTrip(30000);  // the answer is on its way far longer than the client waits
  ASSERT_TRUE(room.createRoom("R", {}));
  ASSERT_TRUE(sim.runUntil([&] { return events.has("createFailed " + std::to_string(int(net::FailureCode::TimedOut))); },
                           net::RoomClient::kJoinTimeoutSeconds + 1));
  EXPECT_EQ(room.state(), net::ClientState::ConnectedToMasterServer);

  sim.setRoundTrip(10);
  sim.runFor(40);  // the creation answer arrives now, and the client hands the place back
  EXPECT_FALSE(room.inRoom());
  EXPECT_FALSE(events.has("joinedRoom"));
  EXPECT_EQ(sim.server().findRoom("R"), nullptr);
  EXPECT_TRUE(room.isConnectedAndReady());
}

}  // namespace
}  // namespace tarrow::rooms::test
