// A profile upload that did not reach the backend stays marked on the device and is sent
// again: at the next start (before the profile loads), and after a 429 once its wait is over.
#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include "MenuHarness.h"
#include "economy/Network_BasePlayer.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/StoredKeys.h"

namespace tarrow::test {
namespace {

void settle(Device& d, int money, const std::string& trophies, int exp) {
  auto& p = d.app().shared<InfoPlayerNetwork>();
  p.money = money;
  p.irqFtbYPFF4QE = trophies;
  p.exp = exp;
  d.app().findObjectOfType<Network_BasePlayer>()->atualizarBD();
  d.settle();
}

TEST(PendingUpload, ASettlementMadeWhileTheBackendIsDownArrivesAtTheNextStart) {
  LiveBackend backend;
  backend.addAccount("A1B2C3", "Lia", 10);
  auto file = std::filesystem::temp_directory_path() / ("tarrow-pending-" + std::to_string(::getpid()));
  std::filesystem::remove(file);
  {
    Device d(backend, "settling", file);
    acceptTermsBefore(d.app());
    d.app().settings().setString(keys::cod, "A1B2C3");
    d.openMenu();
    ASSERT_TRUE(d.shown("Canvas/Menu"));
    backend.stop();
    settle(d, 1500, "13", 40);
    auto notices = d.notices();
    EXPECT_NE(std::find(notices.begin(), notices.end(), "Error|Falha Na Conexão com Servidor!"), notices.end());
    EXPECT_TRUE(d.app().settings().hasKey(keys::perfilPendente));
  }  // the app ends with the upload undelivered
  backend.restart();
  EXPECT_EQ(backend.store().findAccount("A1B2C3")->money, 0);

  Device again(backend, "settling", file);
  again.openMenu();
  ASSERT_TRUE(again.shown("Canvas/Menu"));
  auto stored = backend.store().findAccount("A1B2C3");
  EXPECT_EQ(stored->money, 1500);
  EXPECT_EQ(stored->trophies, 13);
  EXPECT_EQ(stored->exp, 40);
  auto& profile = again.app().shared<InfoPlayerNetwork>();
  EXPECT_EQ(profile.money, 1500) << "the load after the resend shows the settled values";
  EXPECT_EQ(profile.trofeus, 13);
  EXPECT_FALSE(again.app().settings().hasKey(keys::perfilPendente));
  std::filesystem::remove(file);
}

TEST(PendingUpload, AThrottledUploadIsSentAgainOnceTheWaitIsOver) {
  double backendNow = 1000;
  auto settings = LiveBackend::defaultSettings();
  settings.lookups.knownCodeSeconds = 0;  // the device's own code gets no pass while throttled
  LiveBackend backend(settings, [&] { return backendNow; });
  backend.addAccount("A1B2C3", "Lia");
  Device d(backend, "throttled");
  acceptTermsBefore(d.app());
  d.app().settings().setString(keys::cod, "A1B2C3");
  d.openMenu();
  ASSERT_TRUE(d.shown("Canvas/Menu"));
  // Someone behind the same address mistypes codes until it is throttled.
  httplib::Client neighbour(backend.url().substr(0, backend.url().find("/seg/cod/")));
  for (int i = 0; i < static_cast<int>(settings.lookups.burst); ++i)
    ASSERT_EQ(neighbour.Post(settings.basePath + "user.php", httplib::MultipartFormDataItems{{"cod", "ZZZ99" + std::to_string(i), "", ""}})->status, 200);

  settle(d, 700, "4", 20);
  EXPECT_EQ(backend.store().findAccount("A1B2C3")->money, 0) << "refused with 429";
  EXPECT_TRUE(d.app().settings().hasKey(keys::perfilPendente));
  backendNow += settings.lookups.refillSeconds;  // the backend's wait is over…
  d.app().runFor(settings.lookups.refillSeconds + 1);  // …and so is the device's
  EXPECT_EQ(backend.store().findAccount("A1B2C3")->money, 700);
  EXPECT_EQ(backend.store().findAccount("A1B2C3")->trophies, 4);
  EXPECT_FALSE(d.app().settings().hasKey(keys::perfilPendente));
}

}  // namespace
}  // namespace tarrow::test
