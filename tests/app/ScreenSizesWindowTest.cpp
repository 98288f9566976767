// The menu of a returning player in windows of a laptop, a monitor and a phone's shape: every
// button it draws is at least a thumb tall (48 pixels at 720 lines, more on bigger screens)
// and every caption fits its button without being cut.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/ClientDevice.h"
#include "app/LocalServers.h"
#include "fixtures/FindObject.h"
#include "fixtures/ReturningPlayer.h"
#include "fixtures/TempFolder.h"
#include "fixtures/VirtualDisplay.h"
#include "fixtures/WindowFixture.h"
#include "fixtures/WindowedPlayer.h"
#include "platform/render/DesktopShell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scenes/LobyScene.h"
#include "server/backend/BackendStore.h"

namespace tarrow::app {
namespace {

// The window's size in pixels, from which the tests also work out the menu's scale.
struct ScreenSize {
  int width, height;
};
// Makes a failed case print as 1920x1080 rather than as bytes.
void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class ScreenSizes : public ::testing::TestWithParam<ScreenSize> {
 protected:
  void SetUp() override {
    // If this fails, SetUp returns early and the test body is skipped, but TearDown still runs;
    // that is why it checks `app` before using it.
    ASSERT_EQ(test::startReturningPlayer(servers, folder.path, "phone", TimeMode::Virtual, app), "");
    shell = std::make_unique<render::DesktopShell>(*app);
    ASSERT_EQ(shell->open({.width = GetParam().width, .height = GetParam().height}), "");
    app->scenes().load(kLobySceneName);
  }
  void TearDown() override {
    // The shell was built on the app and goes before it; the servers stop last, after the device
    // that was started against them has shut down.
    shell.reset();
    if (app) shutDownDevice(*app);
    app.reset();
    servers.stop();
  }

  /// Frames until the returning player's menu is up.
  bool menuShown() {
    // The lookup is repeated after frames because the menu may not exist yet or may still be
    // inactive.
    return test::framesUntil([&] {
      GameObject* menu = test::findAnywhere(*app, "Canvas/Menu");
      return menu && menu->activeInHierarchy();
    }, [&] { shell->frame(); });
  }

  // Members are destroyed in reverse order, so the folder outlives the servers that were given its
  // path.
  test::TempFolder folder{"screen-sizes"};
  LocalServers servers;
  std::unique_ptr<App> app;
  std::unique_ptr<render::DesktopShell> shell;
};

TEST_P(ScreenSizes, ButtonsAreThumbSizedAndCaptionsFitThem) {
  ASSERT_TRUE(menuShown()) << "logged in";
  for (int i = 0; i < 5; ++i) shell->frame();

  const ScreenSize size = GetParam();
  // The tighter side sets the scale: 1280x720 asks for 48 pixels, 1920x1080 for 72, and 2400x1080
  // also for 72, since its height gives 1.5 and its width 1.875.
  float thumb = 48.0f * std::min(size.width / 1280.0f, size.height / 720.0f);
  int buttons = 0;
  for (GameObject* o : app->world().objects()) {
    auto* button = o->getComponent<Button>();
    // Objects without a button, and buttons that were not drawn, do not count.
    auto drawn = button ? shell->painter().drawnRect(button) : std::nullopt;
    if (!drawn) continue;
    ++buttons;
    EXPECT_GE(drawn->max.y - drawn->min.y, thumb - 0.5f) << o->name() << " is too small for a thumb";
  }
  // At least eleven, so the size check cannot pass on a nearly empty menu.
  EXPECT_GT(buttons, 10) << "the menu's buttons were drawn";
  for (const Text* caption : shell->painter().overflowingCaptions())
    ADD_FAILURE() << "\"" << caption->plainText() << "\" does not fit its button";
  if (const char* dir = std::getenv("TARROW_SCREENSHOT_DIR"); dir && *dir) {
    // The request applies to the next frame, so a frame has to run before the capture is read.
    shell->captureNextFrame();
    shell->frame();
    render::writePng(shell->lastCapture(), std::filesystem::path(dir) /
                                               ("menu-" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png"));
  }
}

TEST_P(ScreenSizes, TheShopsOffersShowTheirPriceAStyleGapUnderTheirCaption) {
  ASSERT_TRUE(menuShown()) << "logged in";
  auto* open = test::findAnywhere(*app, "Canvas/Menu/btn_loja")->getComponent<Button>();
  // The shop is opened through the button's own click, which has to report success before its
  // offers are looked up.
  ASSERT_TRUE(open && open->click());
  for (int i = 0; i < 5; ++i) shell->frame();

  const ScreenSize size = GetParam();
  // The style's gap is scaled like the thumb size above, so at 1920x1080 it is multiplied by 1.5.
  float gap = shell->painter().style().spacing.gap * std::min(size.width / 1280.0f, size.height / 720.0f);
  int offers = 0;
  for (Button* button : test::findAnywhere(*app, "Canvas/Menu/Loja")->getComponentsInChildren<Button>()) {
    GameObject* o = &button->gameObject();
    GameObject *caption = o->find("Text"), *price = o->find("preco");
    // An offer is a button with both a caption and a price; the shop's other buttons are passed
    // over.
    if (!caption || !price) continue;
    auto top = shell->painter().drawnRect(caption->getComponent<Text>());
    auto under = shell->painter().drawnRect(price->getComponent<Text>());
    if (!top || !under) continue;  // an offer without a price shown
    ++offers;
    // Y grows downwards, so this is the price's top edge minus the caption's bottom edge. Half a
    // pixel is allowed for rounding, and an overlap gives a negative number and fails.
    EXPECT_GE(under->min.y - top->max.y, gap - 0.5f) << o->name() << ": the price touches the caption";
    EXPECT_GE(top->min.y, shell->painter().drawnRect(button)->min.y) << o->name() << ": inside its button";
  }
  // Skipped buttons do not raise the count, so a shop that shows no prices fails here.
  EXPECT_GE(offers, 8) << "the chests, packs and extras were drawn with their prices";
  for (const Text* caption : shell->painter().overflowingCaptions())
    ADD_FAILURE() << "\"" << caption->plainText() << "\" does not fit its button";
}

// The first two sizes share the 16:9 shape at different scales; the third is wider, so its height
// alone decides the scale.
INSTANTIATE_TEST_SUITE_P(Window, ScreenSizes,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}, ScreenSize{2400, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace tarrow::app
