// The notice panels of the start-up (update, maintenance, first-run terms) lie over every
// screen: a player who tries the way past them ends on the notice, not the menu. (The
// suspension panel: StartUp.ASuspendedAccountStopsAtTheSuspensionPanel.)
#include <gtest/gtest.h>

#include "MenuHarness.h"
#include "profile/StoredKeys.h"

namespace tarrow::test {
namespace {

struct BlockingPanels : ::testing::Test {
  LiveBackend backend;

  /// Everything a new player tries on the start screen to get an account.
  static void tryToRegister(Device& d) {
    d.tryClick("Canvas/Start/btn_start");
    d.tryType("Canvas/CanvasLogin/InputName", "Novato");
    d.tryClick("Canvas/CanvasLogin/btn_criar");
    d.settle();
  }
};

TEST_F(BlockingPanels, TheUpdateNoticeStopsPlayAndRegistration) {
  backend.store().setVersion({"1.6", "300", "", ""});
  Device d(backend, "outdated", {}, "1.5");
  acceptTermsBefore(d.app());
  d.openMenu();
  tryToRegister(d);
  EXPECT_TRUE(d.shown("Canvas/desatualizado_manutenção"));
  EXPECT_FALSE(d.shown("Canvas/CanvasLogin"));
  EXPECT_FALSE(d.shown("Canvas/Menu"));
  EXPECT_FALSE(d.app().settings().hasKey(keys::cod));
  EXPECT_TRUE(d.tryClick("Canvas/Canal_Manutenção/link_manutencao")) << "the notice's own link works";
}

TEST_F(BlockingPanels, TheMaintenanceNoticeStopsRecoveryByEmail) {
  backend.addAccount("G1H2A3", "Gabi");
  ASSERT_EQ(backend.store().linkEmail("G1H2A3", "gabi.souza@example.com"), backend::LinkResult::Linked);
  backend.store().setVersion({"0", "300", "", ""});
  Device d(backend, "maintenance");
  acceptTermsBefore(d.app());
  d.openMenu();
  EXPECT_FALSE(d.tryRecoveryByEmail("gabi.souza@example.com", "G1H2A3"));
  EXPECT_TRUE(d.shown("Canvas/Canal_Manutenção"));
  EXPECT_FALSE(d.shown("Canvas/Menu"));
  EXPECT_FALSE(d.app().settings().hasKey(keys::cod));
  EXPECT_TRUE(backend.store().outbox(false).empty()) << "no recovery mail was asked for";
}

TEST_F(BlockingPanels, TheFirstRunTermsStopRegistrationUntilConfirmed) {
  Device d(backend, "first-run");
  d.openMenu();
  ASSERT_TRUE(d.shown("Canvas/CanvasLogin")) << "registration opens behind the terms";
  tryToRegister(d);
  EXPECT_TRUE(d.shown("Canvas/firstViewTerm"));
  EXPECT_FALSE(d.shown("Canvas/Menu"));
  EXPECT_FALSE(d.app().settings().hasKey(keys::cod));

  d.click("Canvas/firstViewTerm/btn_confirm");
  d.type("Canvas/CanvasLogin/InputName", "Novato");
  d.click("Canvas/CanvasLogin/btn_criar");
  EXPECT_TRUE(d.waitFor([&] { return d.shown("Canvas/Menu"); })) << "confirmed: the way is open";
}

}  // namespace
}  // namespace tarrow::test
