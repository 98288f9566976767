// Widget rectangles on a scaled canvas and the pointer events delivered to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/kit/TouchButton.h"
#include "platform/kit/TouchInput.h"
#include "platform/kit/TouchJoystick.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace tarrow::test {
namespace {

// The members build on each other in declaration order: the app makes the object, and the object
// holds the canvas. With the 800×600 size set in the constructor, tests that leave the scale alone
// can read canvas units as pixels.
struct UiFixture : ::testing::Test {
  App app;
  GameObject* canvasObject = app.createObject("Canvas");
  Canvas* canvas = canvasObject->addComponent<Canvas>();

  UiFixture() { canvas->setPixelSize({800.0f, 600.0f}); }

  /// A widget of the given size whose centre sits at `at` (canvas units from the bottom-left).
  RectTransform* widget(const std::string& name, const Vec2& at, const Vec2& size, GameObject* parent = nullptr) {
    GameObject* o = app.createObject(name, parent ? parent : canvasObject);
    auto* rt = o->addComponent<RectTransform>();
    // Anchoring to the parent's bottom-left corner makes `at` an offset from that corner. The
    // pivot is left at its default, the centre, so a 50-unit widget at 100 spans 75 to 125.
    rt->setAnchor({0.0f, 0.0f});
    rt->setAnchoredPosition(at);
    rt->setSizeDelta(size);
    return rt;
  }
  EventSystem& events() { return app.shared<EventSystem>(); }
};

TEST_F(UiFixture, RectanglesFollowAnchorsPivotScaleAndParents) {
  // Each expected rectangle follows from anchor point plus position, then size spread around the
  // pivot. For the centre anchor, (400, 300) plus (10, -20) gives (410, 280), and half of 100×50
  // on each side gives 360 to 460 and 255 to 305. With stretched anchors the size is added to the
  // anchored span, so -40 turns 800 into 760. In the nested case the parent's corner (100, 50)
  // from its centre, shifted by -10, is doubled to (180, 100), which puts the child's centre at
  // (580, 400).
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    float scale;
    bool nested;  // under a 200×100 parent centred at (400, 300) with scale 2
    Rect expected;
  } cases[] = {
      {"centre anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}, 1, false, {{360, 255}, {460, 305}}},
      {"bottom-left pivot", {0, 0}, {0, 0}, {0, 0}, {30, 40}, {100, 50}, 1, false, {{30, 40}, {130, 90}}},
      {"top-right anchor", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, 1, false, {{690, 540}, {790, 590}}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, 1, false, {{20, 10}, {780, 590}}},
      {"scaled about its pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 0.5f, false, {{375, 287.5f}, {425, 312.5f}}},
      {"inside a scaled parent", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-10, 0}, {20, 20}, 1, true, {{560, 380}, {600, 420}}},
  };
  RectTransform* parent = widget("parent", {400, 300}, {200, 100});
  parent->setPivot({0.5f, 0.5f});
  parent->transform().setLocalScale(Vec3(2.0f, 2.0f, 1.0f));
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    RectTransform* rt = widget(c.what, c.position, c.size, c.nested ? &parent->gameObject() : nullptr);
    rt->setAnchors(c.anchorMin, c.anchorMax);
    rt->setPivot(c.pivot);
    rt->transform().setLocalScale(Vec3(c.scale, c.scale, 1.0f));
    Rect r = rt->canvasRect();
    EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, c.expected.max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, c.expected.max.y, 1e-3f);
  }
}

TEST_F(UiFixture, ScaleFactorTurnsCanvasUnitsIntoPixels) {
  canvas->setReferenceResolution({1920.0f, 1080.0f}, 0.5f);
  // Match 0 follows the width ratio and match 1 the height ratio, while values between blend them
  // geometrically. For 960×1080 the ratios are 0.5 and 1, so match 0.5 gives the square root of
  // 0.5, about 0.7071, and not the average 0.75.
  struct Case {
    Vec2 screen;
    float match, factor;
  } cases[] = {{{1920, 1080}, 0.5f, 1.0f}, {{3840, 2160}, 0.5f, 2.0f}, {{960, 1080}, 0.0f, 0.5f},
               {{960, 1080}, 1.0f, 1.0f}, {{960, 1080}, 0.5f, 0.70710678f}};
  for (auto& c : cases) {
    canvas->setReferenceResolution({1920.0f, 1080.0f}, c.match);
    canvas->setPixelSize(c.screen);
    EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-4f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
  canvas->setPixelSize({3840, 2160});
  canvas->setReferenceResolution({1920.0f, 1080.0f}, 0.5f);
  RectTransform* rt = widget("w", {100, 100}, {50, 50});
  // The widget spans 75 to 125 units, and the factor of 2 turns that into 150 to 250 pixels.
  EXPECT_EQ(rt->screenRect(), (Rect{{150, 150}, {250, 250}}));
  EXPECT_EQ(canvas->size(), Vec2(1920, 1080)) << "the canvas keeps its reference size in units";
}

/// Records every pointer event it gets, in order.
struct Recorder : Component, PointerDownHandler, PointerUpHandler, PointerClickHandler, BeginDragHandler,
                  DragHandler, EndDragHandler {
  std::vector<std::string> events;
  Vec2 travelled{0.0f};  // deltas of every event
  // Deltas are summed over all six kinds of event, so movement reported by two of them, or by
  // none, shows up as a wrong total.
  void note(const char* what, const PointerEventData& e) {
    events.push_back(what);
    travelled += e.delta;
  }
  void handlePointerDown(const PointerEventData& e) override { note("down", e); }
  void handlePointerUp(const PointerEventData& e) override { note("up", e); }
  void handlePointerClick(const PointerEventData& e) override { note("click", e); }
  void handleBeginDrag(const PointerEventData& e) override { note("begin", e); }
  void handleDrag(const PointerEventData& e) override { note("drag", e); }
  void handleEndDrag(const PointerEventData& e) override { note("end", e); }
};

using Events = std::vector<std::string>;

TEST_F(UiFixture, PressDragAndReleaseReachTheWidgetUnderThePointer) {
  auto* rec = widget("rec", {100, 100}, {100, 100})->gameObject().addComponent<Recorder>();
  events().pointerDown(0, {100, 100});
  events().pointerMove(0, {104, 100});  // under the threshold: no drag yet
  // This one move crosses the threshold and yields both "begin" and "drag". The 4 pixels held back
  // by the previous move must still be reported, or the total would be 196 instead of 200.
  events().pointerMove(0, {120, 100});
  events().pointerMove(0, {300, 130});  // off the widget: the drag goes on
  events().pointerUp(0, {300, 130});
  EXPECT_EQ(rec->events, (Events{"down", "begin", "drag", "drag", "up", "end"}));
  EXPECT_EQ(rec->travelled, Vec2(200, 30)) << "every pixel of the pointer's path is reported once";

  rec->events.clear();
  events().pointerDown(0, {100, 100});
  // The pointer has moved about 3.6 pixels, still under the threshold, so this counts as a click,
  // delivered after "up".
  events().pointerUp(0, {103, 102});
  events().pointerDown(0, {100, 100});
  // No move precedes this release, yet the jump counts as a drag: "begin" and "drag" are delivered
  // before "up" and "end".
  events().pointerUp(0, {400, 400});  // released elsewhere after a drag: no click
  events().pointerDown(0, {400, 400});  // nothing there
  events().pointerUp(0, {400, 400});
  EXPECT_EQ(rec->events, (Events{"down", "up", "click", "down", "begin", "drag", "up", "end"}));
}

TEST_F(UiFixture, TopmostWidgetTakesThePointerUnlessItLetsItThrough) {
  int below = 0, above = 0;
  RectTransform* back = widget("back", {100, 100}, {100, 100});
  back->gameObject().addComponent<Button>()->onClick.addListener([&] { ++below; });
  // The overlay has no picture or rectangle of its own. It is only a parent through which a group
  // or the active flag can affect the front image and its label together.
  GameObject* overlay = app.createObject("overlay", canvasObject);
  // The front image spans x 70 to 170 and the back button 50 to 150, so a tap at 60 meets the back
  // alone and one at 90 meets both. The label, centred on the image, covers 110 to 130.
  RectTransform* front = widget("front", {120, 100}, {100, 100}, overlay);
  front->gameObject().addComponent<Image>();
  RectTransform* label = widget("label", {0, 0}, {20, 20}, &front->gameObject());
  label->setAnchor({0.5f, 0.5f});
  label->gameObject().addComponent<Button>()->onClick.addListener([&] { ++above; });
  auto tap = [&](Vec2 at) {
    events().pointerDown(1, at);
    events().pointerUp(1, at);
  };

  tap({60, 100});  // only the back button is there
  tap({90, 100});  // the front image covers it and takes the press
  tap({120, 100});  // the label on the image
  EXPECT_EQ(below, 1);
  EXPECT_EQ(above, 1);

  // From here each tap removes one obstacle and must reach the back button, taking `below` from 1
  // to 4.
  front->gameObject().getComponent<Image>()->setRaycastTarget(false);
  tap({90, 100});
  overlay->addComponent<CanvasGroup>()->setBlocksRaycasts(false);
  tap({120, 100});
  // Blocking is switched back on first, so that only the hidden overlay can explain the next tap
  // getting through.
  overlay->getComponent<CanvasGroup>()->setBlocksRaycasts(true);
  overlay->setActive(false);
  tap({120, 100});
  EXPECT_EQ(below, 4) << "a picture that is no target, a see-through group and a hidden one let it through";
  EXPECT_EQ(above, 1);
}

TEST_F(UiFixture, TwoFingersDriveTheJoystickAndAButtonAtOnce) {
  // Pointer positions are in pixels and widget positions in canvas units, so the stick at (100,
  // 100) is pressed at (200, 200) and the button at (300, 100) at (600, 200).
  canvas->setScaleFactor(2.0f);
  auto* stick = widget("stick", {100, 100}, {200, 200})->gameObject().addComponent<TouchJoystick>();
  stick->range = 50.0f;
  widget("jump", {300, 100}, {80, 80})->gameObject().addComponent<TouchButton>("Jump");
  auto& touch = app.shared<TouchInput>();

  events().pointerDown(0, {200, 200});
  events().pointerDown(1, {600, 200});
  events().pointerMove(0, {250, 200});  // 50 px = 25 canvas units to the right
  app.step();
  EXPECT_TRUE(touch.buttonDown("Jump"));
  // The stick moved 25 units out of a range of 50, hence 0.5.
  EXPECT_NEAR(touch.axis("Horizontal"), 0.5f, 1e-5f);
  events().pointerUp(1, {600, 200});
  // Releases are visible without another step, for the button here and for the axis below.
  EXPECT_FALSE(touch.button("Jump"));
  EXPECT_NEAR(touch.axis("Horizontal"), 0.5f, 1e-5f) << "the other finger still holds the stick";
  events().pointerUp(0, {250, 200});
  EXPECT_EQ(touch.axis("Horizontal"), 0.0f);
}

TEST_F(UiFixture, ABlockingPanelStopsTheWidgetsItsRectangleMeets) {
  auto button = [&](const std::string& name, const Vec2& at) {
    // The buttons are 60×40, so "under" lies wholly within the dialog's 250 to 550 by 200 to 400,
    // while "corner" ends at (80, 70) and stays clear of it.
    RectTransform* rt = widget(name, at, {60, 40});
    rt->gameObject().addComponent<Image>();
    return rt->gameObject().addComponent<Button>();
  };
  Button* under = button("under", {400, 300});
  Button* corner = button("corner", {50, 50});
  int clicks = 0;
  under->onClick.addListener([&] { ++clicks; });
  RectTransform* dialog = widget("dialog", {400, 300}, {300, 200});
  dialog->gameObject().addComponent<Image>()->setBlocksTouches(true);
  EXPECT_FALSE(under->canOperate());
  EXPECT_TRUE(corner->canOperate()) << "outside the dialog";
  events().pointerDown(0, {400, 300});
  events().pointerUp(0, {400, 300});
  EXPECT_EQ(clicks, 0);

  // A panel with no rectangle of its own stands for the whole screen: the pointer finds the
  // button (the panel has nothing to hit), and the button still refuses.
  dialog->gameObject().setActive(false);
  GameObject* plain = app.createObject("plain");
  // This object gets no RectTransform, so even the corner button, which the dialog left free, must
  // now refuse.
  plain->addComponent<Image>()->setBlocksTouches(true);
  EXPECT_FALSE(corner->canOperate());
  events().pointerDown(0, {400, 300});
  events().pointerUp(0, {400, 300});
  EXPECT_EQ(clicks, 0);

  // A canvas sorted above is drawn over the panel, whenever it was made.
  plain->setActive(false);
  dialog->gameObject().setActive(true);
  // The low canvas is created later and would otherwise be drawn on top. The explicit order of 1
  // lifts the button's canvas above it, and -1 further down puts it beneath, which flips the
  // answer.
  canvas->setSortingOrder(1);
  GameObject* low = app.createObject("low");
  low->addComponent<Canvas>()->setPixelSize({800.0f, 600.0f});
  low->addComponent<Image>()->setBlocksTouches(true);
  dialog->gameObject().setActive(false);
  EXPECT_TRUE(under->canOperate());
  canvas->setSortingOrder(-1);
  EXPECT_FALSE(under->canOperate());
}

}  // namespace
}  // namespace tarrow::test
