// The ranked match-up and the friend lookup over UDP against a real tarrow-rooms process,
// the devices on real time.
#include <gtest/gtest.h>

#include "LobbyWorld.h"
#include "fixtures/RealTimeDevices.h"
#include "fixtures/RoomsProcess.h"
#include "lobby/Catalogue.h"
#include "lobby/ListFriendUI.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace tarrow::test {
namespace {

// Owns a server process and the devices that talk to it. Members are destroyed in reverse order,
// so the Apps go first, while the server they are connected to still runs.
class EnetLobby : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.ready()) << "tarrow-rooms did not start:\n" << server.log(); }

  Device& add(const std::string& name) {
    AppOptions o = realTimeDevice(name, server.address());
    // Port 1 on loopback keeps requests made from this setting on the machine.
    o.config.set("backend.url", "http://127.0.0.1:1/seg/cod/");
    apps.push_back(std::make_unique<App>(std::move(o)));
    // The App is stored first because Device holds a reference to it. Both sit behind unique_ptr,
    // so references handed out earlier stay valid when the vectors grow.
    devices.push_back(std::make_unique<Device>(Device{*apps.back()}));
    openLobby(*apps.back(), *devices.back(), playerSettings(name));
    return *devices.back();
  }
  Device& join(const std::string& name) {
    Device& d = add(name);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning Device& can't do.
    EXPECT_TRUE(runUntil([&] { return d.rooms().inLobby(); }, 10)) << name << " never reached the lobby";
    return d;
  }
  bool runUntil(const std::function<bool()>& condition, double seconds) { return runUntilRealTime(apps, condition, seconds); }

  RoomsProcess server;
  std::vector<std::unique_ptr<Device>> devices;  // outlive the Apps, whose listeners point at them
  std::vector<std::unique_ptr<App>> apps;
};

TEST_F(EnetLobby, ThreeRankedPressesMatchUpAndAllLoadTheRankedCourse) {
  Device& a = join("ana");
  Device& b = join("bia");
  Device& c = join("caio");
  a.lobby()->OnJoinRandomRoomButtonClicked();
  ASSERT_TRUE(runUntil([&] { return a.rooms().inRoom(); }, 5));
  // One press at a time, each waiting for its room, so that Bia and Caio find Ana's room instead
  // of racing her to open one.
  for (Device* d : {&b, &c}) {
    d->lobby()->OnJoinRandomRoomButtonClicked();
    ASSERT_TRUE(runUntil([&] { return d->rooms().inRoom(); }, 5));
  }
  int mapa = std::get<int32_t>(a.rooms().room()->customProperties.at("mapa"));
  std::string course = a.app.shared<Catalogue>().ranked(mapa)->NameScene;
  // On real time the 8 s must hold the 3 s start delay and the loading on three devices.
  ASSERT_TRUE(runUntil([&] { return a.scene() == course && b.scene() == course && c.scene() == course; }, 8))
      << a.scene() << " " << b.scene() << " " << c.scene();
}

TEST_F(EnetLobby, TheFriendLookupTellsWhoIsOnlineAndInWhichRoom) {
  Device& me = join("eu");
  Device& ana = join("ana");
  // Bia stays in the lobby to be the friend who is online without a room; "ze" is never started
  // and so is offline.
  join("bia");
  ana.lobby()->X1Doscria();
  ASSERT_TRUE(runUntil([&] { return ana.rooms().inRoom(); }, 5));
  me.app.settings().setString("friends", "ana&bia&ze&");
  me.lobby()->verificarAmigos();
  ASSERT_TRUE(runUntil([&] { return friendRows(me).size() == 3; }, 5));
  // Rows follow the order of the stored list: 0 is ana, 1 is bia, 2 is ze.
  auto list = friendRows(me);
  EXPECT_EQ(list[0]->nameRoom, ana.rooms().room()->name);
  EXPECT_TRUE(list[0]->joinButton()->interactable());
  EXPECT_EQ(list[1]->online->text(), "<color=cyan>Online</color>");
  EXPECT_FALSE(list[1]->joinButton()->interactable());
  EXPECT_EQ(list[2]->online->text(), "<color=cyan>Offline</color>");
}

}  // namespace
}  // namespace tarrow::test
