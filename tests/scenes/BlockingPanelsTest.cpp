// The notice panels of the start-up (update, maintenance, first-run terms, suspension) lie
// over every screen: a player who tries the way past them ends on the notice, not the menu.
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
  d.tryClick("Canvas/Start/btn_abrirRecuperacao");
  d.tryType("Canvas/Start/Recuperacao/EmailRecuepracao", "gabi.souza@example.com");
  d.tryClick("Canvas/Start/Recuperacao/btn_codigoRecup");
  d.settle();
  d.tryType("Canvas/Start/Recuperacao/codRecuepracao", "G1H2A3");
  d.tryClick("Canvas/Start/Recuperacao/btn_recuperacao");
  d.settle();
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

TEST_F(BlockingPanels, TheSuspensionPanelKeepsTheMenuBehindItUnusable) {
  backend.addAccount("A1B2C3", "Eva");
  ASSERT_TRUE(backend.store().setSuspended("A1B2C3", true));
  Device d(backend, "suspended");
  acceptTermsBefore(d.app());
  d.app().settings().setString(keys::cod, "A1B2C3");
  d.openMenu();
  ASSERT_TRUE(d.shown("Canvas/desatualizado_manutenção"));
  for (const char* path : {"Canvas/Menu/btn_correio", "Canvas/Menu/SystemRank/btn_rank", "Canvas/Start/btn_start",
                           "Canvas/Menu/btn_abrirTradeNick", "Canvas/Menu/btn_abrirVincular"})
    EXPECT_FALSE(d.tryClick(path)) << path;
  d.settle();
  EXPECT_FALSE(d.shown("Canvas/canvas_correio"));
  EXPECT_FALSE(d.shown("Canvas/canvas_rank"));
  EXPECT_FALSE(d.shown("Canvas/Lobby"));
  EXPECT_TRUE(d.shown("Canvas/desatualizado_manutenção"));
}

}  // namespace
}  // namespace tarrow::test
