/*
 * Runs the loading scene and the menu scene in an App with a live backend, moving the app's time
 * forward from the test. One test follows the loading counter until the menu is let in. The other
 * two start the menu with the mark of a lost match in the settings, then look at what the player
 * sees and at what becomes of an open room connection. The settings and the account must be in
 * place before the menu scene loads.
 */
#include <gtest/gtest.h>

#include "MenuHarness.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/RoomClient.h"
#include "server/rooms/LoopbackHost.h"
#include "platform/ui/Image.h"
#include "profile/StoredKeys.h"
#include "profile/loadlevelIntern.h"
#include "scenes/LoadingScene.h"
#include "scenes/LobyScene.h"

namespace tarrow::test {
namespace {

TEST(LoadingScene, CountsToFullThenLetsTheMenuIn) {
  LiveBackend backend;
  Device d(backend, "phone");
  App& app = d.app();
  app.scenes().load(kLoadingSceneName);
  app.step();
  auto* loader = app.findObjectOfType<loadlevelIntern>();
  ASSERT_NE(loader, nullptr);
  EXPECT_FALSE(loader->textos.empty()) << "tips come from the assets";
  const std::string tip = d.text("Canvas/info");
  EXPECT_NE(std::find(loader->textos.begin(), loader->textos.end(), tip), loader->textos.end());

  app.runFor(3.0);
  // One step every 0.06 s, each wait ending on a frame: about 45 to 50 steps in 3 s.
  EXPECT_GE(loader->i, 44.0f);
  EXPECT_LE(loader->i, 50.0f);
  EXPECT_EQ(d.text("Canvas/Texto"), std::to_string(static_cast<int>(loader->i)) + "%");
  // The bar may be one counter step away from the number, which is 1/100, so the tolerance is set
  // just above 0.01.
  EXPECT_NEAR(app.find("Canvas/load")->getComponent<Image>()->fillAmount(), loader->i / 100.0f, 0.011f);
  EXPECT_FALSE(loader->liberado);

  // The menu is prepared in the background from 6 s on but held until the counter is full.
  app.runFor(3.4);
  // This is 3.0 + 3.4 = 6.4 s in. The counter must still be short of 100, or finding the loading
  // scene active would prove nothing about the hold.
  ASSERT_LT(loader->i, 100.0f);
  EXPECT_EQ(app.scenes().activeName(), kLoadingSceneName) << "held while the counter runs";
  ASSERT_TRUE(app.runUntil([&] { return app.scenes().activeName() == kLobySceneName; }, 2.0));
  EXPECT_GE(app.time(), 100 * loadlevelIntern::kStep) << "let in only once the counter is full";
  EXPECT_TRUE(app.log().contains("scene '__Loby' loaded"));
}

TEST(LoadingScene, BackFromALostMatchTheMenuOpensOnTheLobby) {
  LiveBackend backend;
  backend.addAccount("A1B2C3", "Bia");
  Device d(backend, "phone");
  acceptTermsBefore(d.app());
  auto& settings = d.app().settings();
  settings.setString(keys::cod, "A1B2C3");
  settings.setString(keys::Desconectou, "sim");
  // 0 differs from the 1 that a first start stores, so a menu that ignored the stored value would
  // be noticed.
  settings.setInt(keys::qualidade, 0);
  d.openMenu();
  EXPECT_FALSE(d.shown("Canvas/Start"));
  EXPECT_TRUE(d.shown("Canvas/Lobby"));
  EXPECT_TRUE(d.shown("Character"));
  EXPECT_FALSE(settings.hasKey(keys::Desconectou));
  EXPECT_EQ(d.app().qualityLevel(), 0) << "the stored quality is applied";
  EXPECT_EQ(d.text("Canvas/Menu/UI_Config/TXT_Nick"), "Bia") << "the profile still loads";
}

TEST(LoadingScene, BackFromALostMatchTheRoomConnectionIsDropped) {
  LiveBackend backend;
  backend.addAccount("A1B2C3", "Bia");
  Device d(backend, "phone");
  Log serverLog;
  rooms::LoopbackHost host(rooms::ServerLimits{}, serverLog);
  auto& client = d.app().shared<net::RoomClient>();
  client.setTransportFactory([&] { return std::make_unique<net::LoopbackTransport>(host); });
  // The host takes over the app's time before the step and is pumped after it. Both sides thus
  // share one clock, and what the client sends during a step is handled in the same frame.
  auto frame = [&] {
    host.setNow(d.app().time());
    d.app().step();
    host.pump();
  };
  client.setNickname("Bia");
  ASSERT_TRUE(client.connectUsingSettings());
  for (int i = 0; i < 60 && !client.isConnectedAndReady(); ++i) frame();
  ASSERT_TRUE(client.isConnectedAndReady());

  acceptTermsBefore(d.app());
  d.app().settings().setString(keys::cod, "A1B2C3");
  d.app().settings().setString(keys::Desconectou, "sim");
  d.app().scenes().load(kLobySceneName);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_FALSE(client.isConnected());
}

}  // namespace
}  // namespace tarrow::test
