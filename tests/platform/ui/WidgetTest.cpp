/*
 * Tests widgets by calling them directly, without sending pointer events, so the rules about when
 * a button may act are checked in the button itself. A click reaches the listeners only if the
 * button, its parents and its groups allow it and no blocking picture is drawn over it. The
 * remaining tests cover listener removal during a call, text limits, silent toggling and markup
 * stripping.
 */
#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace tarrow::test {
namespace {

// The button sits under a panel so that tests can block it through its parent as well as directly.
struct WidgetFixture : ::testing::Test {
  App app;
  GameObject* panel = app.createObject("panel");
  GameObject* buttonObject = app.createObject("btn", panel);
  Button* button = buttonObject->addComponent<Button>();
  int clicks = 0;
};

TEST_F(WidgetFixture, ClickReachesListenersOnlyWhenOperable) {
  int id = button->onClick.addListener([&] { ++clicks; });
  struct Case {
    const char* what;
    std::function<void()> block, unblock;
  } cases[] = {
      {"not interactable", [&] { button->setInteractable(false); }, [&] { button->setInteractable(true); }},
      {"hidden parent", [&] { panel->setActive(false); }, [&] { panel->setActive(true); }},
      {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
      {"group not interactable", [&] { panel->addComponent<CanvasGroup>()->setInteractable(false); },
       [&] { app.destroy(panel->getComponent<CanvasGroup>()); app.step(); }},
  };
  // Each case must undo its block completely, since the next one starts from the state it leaves.
  // Four successful clicks, one per case, give the count checked below.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.block();
    EXPECT_FALSE(button->click());
    c.unblock();
    EXPECT_TRUE(button->click());
  }
  EXPECT_EQ(clicks, 4);
  button->onClick.removeListener(id);
  // Adding 10 shows which listener ran: 4 becomes 14, whereas a leftover first listener would make
  // it 15.
  button->onClick.addListener([&] { clicks += 10; });
  button->click();
  EXPECT_EQ(clicks, 14) << "a removed listener no longer runs";
}

TEST_F(WidgetFixture, AShownBlockingPanelStopsWhatIsDrawnBeforeItButNotItsOwnButtons) {
  // Drawing order: panel/btn, then the overlay root with its own button, then a later root.
  GameObject* overlay = app.createObject("overlay");
  auto* cover = overlay->addComponent<Image>();
  cover->setBlocksTouches(true);
  Button* ok = app.createObject("ok", overlay)->addComponent<Button>();
  Button* later = app.createObject("later")->addComponent<Button>();
  // The button's own picture (and a picture inside it) is the button: it never covers it.
  buttonObject->addComponent<Image>()->setBlocksTouches(true);
  app.createObject("icon", buttonObject)->addComponent<Image>()->setBlocksTouches(true);

  EXPECT_FALSE(button->click()) << "under the overlay";
  EXPECT_TRUE(ok->click()) << "the overlay's own button";
  EXPECT_TRUE(later->click()) << "drawn over the overlay";
  struct Case {
    const char* what;
    std::function<void()> lift, restore;
  } cases[] = {
      {"overlay hidden", [&] { overlay->setActive(false); }, [&] { overlay->setActive(true); }},
      {"overlay image disabled", [&] { cover->setEnabled(false); }, [&] { cover->setEnabled(true); }},
      {"flag off", [&] { cover->setBlocksTouches(false); }, [&] { cover->setBlocksTouches(true); }},
      {"catches no touches", [&] { cover->setRaycastTarget(false); }, [&] { cover->setRaycastTarget(true); }},
      {"group lets touches through", [&] { overlay->addComponent<CanvasGroup>()->setBlocksRaycasts(false); },
       [&] { app.destroy(overlay->getComponent<CanvasGroup>()); app.step(); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.lift();
    EXPECT_TRUE(button->click());
    // Restoring and being refused again proves that this one change had lifted the block, and
    // rearms the overlay for the next case.
    c.restore();
    EXPECT_FALSE(button->click());
  }

  // Among siblings the later one lies on top, whatever the creation order.
  GameObject* notice = app.createObject("notice", panel);
  notice->addComponent<Image>()->setBlocksTouches(true);
  // With the overlay hidden, the notice is the only thing left that can block the button.
  overlay->setActive(false);
  EXPECT_FALSE(button->click());
  // Moving the button behind its sibling in the list draws it on top, although it was created
  // first.
  buttonObject->transform().setAsLastSibling();
  EXPECT_TRUE(button->click());
  EXPECT_TRUE(later->click());
}

TEST_F(WidgetFixture, ListenersMayRemoveThemselvesWhileInvoked) {
  int first = 0;
  int id = 0;
  // The lambda captures `id` by reference because the value is known only after addListener
  // returns.
  id = button->onClick.addListener([&] {
    ++first;
    button->onClick.removeListener(id);
  });
  button->onClick.addListener([&] { ++clicks; });
  button->click();
  button->click();
  EXPECT_EQ(first, 1);
  // The second listener must run on both clicks. If the removal made the running loop skip an
  // entry, the first click would miss it and the count would be 1.
  EXPECT_EQ(clicks, 2);
}

TEST(Widgets, InputFieldLockAndLimitToggleNotify) {
  App app;
  auto* input = app.createObject("in")->addComponent<InputField>();
  input->setCharacterLimit(4);
  std::vector<std::string> ended;
  input->onEndEdit.addListener([&](const std::string& t) { ended.push_back(t); });
  // Five characters go in and the fifth is dropped, yet the call still reports success. The four
  // that remain take six bytes in UTF-8.
  EXPECT_TRUE(input->type("açaís"));
  EXPECT_EQ(input->text(), "açaí") << "the limit counts characters, not bytes";
  input->setReadOnly(true);
  EXPECT_FALSE(input->type("zz"));
  // The refused input on the read-only field raised no event, so only the first text is listed.
  EXPECT_EQ(ended, (std::vector<std::string>{"açaí"}));

  auto* toggle = app.createObject("t")->addComponent<Toggle>();
  std::vector<bool> heard;
  toggle->onValueChanged.addListener([&](bool on) { heard.push_back(on); });
  // The second argument suppresses the notification, so the listener hears only the tap that turns
  // the toggle off again.
  toggle->setIsOn(true, false);
  toggle->tap();
  EXPECT_EQ(heard, (std::vector<bool>{false}));

  auto* text = app.createObject("x")->addComponent<Text>("<color=cyan>Online</color> <b>3</b> < 4");
  // The lone "<" opens no tag and must survive the stripping.
  EXPECT_EQ(text->plainText(), "Online 3 < 4");
}

}  // namespace
}  // namespace tarrow::test
