// The saved layout of the on-screen controls: applying it, dragging in the editor, and the
// editor's size, opacity and reset.
#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "profile/StoredKeys.h"
#include "ui/DragTransform.h"
#include "ui/configHud.h"

namespace tarrow::test {
namespace {

// 400 by 300 canvas units is clear of the saved place (10, 20) the tests store, so a position
// check tells at once which of the two was used.
constexpr Vec2 kJumpDesign{400.0f, 300.0f};
// Size scaling acts on the whole vector, z included: with size 2 the expected scale is (0.75,
// 0.75, 0.5), not (0.75, 0.75, 1).
constexpr Vec3 kJumpScale{1.5f, 1.5f, 1.0f};

// Declaration order matters: canvasObject is built from app and canvas from canvasObject, and
// members are initialized from top to bottom.
struct LayoutFixture : ::testing::Test {
  App app;
  GameObject* canvasObject = app.createObject("Canvas");
  Canvas* canvas = canvasObject->addComponent<Canvas>();

  // The object's name selects its saved keys: "Jump" reads x_Jump and y_Jump. Two controls made
  // with the same name therefore share one saved place.
  DragTransform* control(const std::string& name, Vec2 at, Vec3 scale = Vec3(1.0f)) {
    GameObject* o = app.createObject(name, canvasObject);
    auto* rt = o->addComponent<RectTransform>();
    // Anchoring at (0, 0) makes the anchored position count from the canvas corner, so the drag
    // test can turn it into screen pixels with one multiplication.
    rt->setAnchor({0.0f, 0.0f});
    rt->setAnchoredPosition(at);
    rt->setSizeDelta({100.0f, 100.0f});
    o->transform().setLocalScale(scale);
    o->addComponent<Image>();
    o->addComponent<CanvasGroup>();
    return o->addComponent<DragTransform>();
  }
  SettingsStore& settings() { return app.settings(); }
  static Vec2 position(DragTransform* d) { return d->item->anchoredPosition(); }
  static Vec3 scale(DragTransform* d) { return d->transform().localScale(); }
  static float alpha(DragTransform* d) { return d->getComponent<CanvasGroup>()->alpha(); }
};

// A stored x and y are what mark a control as moved. Without them the stored size and opacity are
// passed over, and the alpha goes to 1.0 even though it was set to 0.9.
TEST_F(LayoutFixture, SizeAndOpacityApplyOnlyToControlsMovedBefore) {
  struct Case {
    const char* what;
    bool moved;
    float tamanho, opacidade;  // 0: not stored
    Vec2 position;
    Vec3 scale;
    float alpha;
  } cases[] = {
      {"never moved keeps its design", false, 2.0f, 0.3f, kJumpDesign, kJumpScale, 1.0f},
      {"moved, size 2 halves it", true, 2.0f, 0.0f, {10, 20}, kJumpScale / 2.0f, 0.9f},
      {"moved, opacity only", true, 0.0f, 0.4f, {10, 20}, kJumpScale, 0.4f},
      {"moved, size 0.5 doubles it and fades", true, 0.5f, 0.6f, {10, 20}, kJumpScale * 2.0f, 0.6f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings().deleteAll();
    if (c.moved) {
      settings().setFloat("x_Jump", 10.0f);
      settings().setFloat("y_Jump", 20.0f);
    }
    // A 0 in the table leaves the key out altogether, so those rows test a missing key and not a
    // stored zero.
    if (c.tamanho > 0) settings().setFloat(keys::tamanhoBtn, c.tamanho);
    if (c.opacidade > 0) settings().setFloat(keys::opacidadeBtn, c.opacidade);
    DragTransform* jump = control("Jump", kJumpDesign, kJumpScale);
    jump->getComponent<CanvasGroup>()->setAlpha(0.9f);  // whatever it held before
    // The first step starts the control and applies the layout, so the settings and the 0.9 alpha
    // have to be in place before it.
    app.step();
    EXPECT_TRUE(jump->start);
    EXPECT_EQ(position(jump), c.position);
    // The stored size is a divisor: 1.5 / 2 = 0.75 for size 2, and 1.5 / 0.5 = 3 for size 0.5.
    EXPECT_EQ(scale(jump), c.scale);
    EXPECT_FLOAT_EQ(alpha(jump), c.alpha);
    // Removes this case's control before the next pass builds another one named Jump.
    app.destroy(&jump->gameObject());
    app.step();
  }
}

TEST_F(LayoutFixture, TheLayoutIsTakenOnceWhenTheControlStarts) {
  DragTransform* jump = control("Jump", kJumpDesign, kJumpScale);
  app.step();
  // Stored after the first step, so the control has already started and must not pick these values
  // up in the three frames that follow.
  settings().setFloat("x_Jump", 10.0f);
  settings().setFloat("y_Jump", 20.0f);
  settings().setFloat(keys::tamanhoBtn, 2.0f);
  app.runFrames(3);
  EXPECT_EQ(position(jump), kJumpDesign) << "a layout changed elsewhere waits for the next creation";
  DragTransform* again = control("Jump", kJumpDesign, kJumpScale);
  app.step();
  EXPECT_EQ(position(again), Vec2(10, 20));
  EXPECT_EQ(scale(again), kJumpScale / 2.0f);
  EXPECT_EQ(again->defaultPosition, kJumpDesign) << "the design place is kept, not the saved one";
}

TEST_F(LayoutFixture, DraggingInTheEditorMovesByCanvasUnitsAndStoresEachMove) {
  // One canvas unit is now two screen pixels, so a drag that forgot to convert would move the
  // control twice as far as expected.
  canvas->setScaleFactor(2.0f);
  DragTransform* jump = control("Jump", kJumpDesign);
  app.step();
  auto& pointer = app.shared<EventSystem>();
  const Vec2 centre = kJumpDesign * 2.0f;  // screen pixels

  pointer.pointerDown(0, centre);  // not in the editor: nothing moves or is stored
  pointer.pointerMove(0, centre + Vec2(60, 0));
  pointer.pointerUp(0, centre + Vec2(60, 0));
  EXPECT_EQ(position(jump), kJumpDesign);
  EXPECT_FALSE(settings().hasKey("x_Jump"));

  jump->edit = true;
  pointer.pointerDown(0, centre);
  // This small move is not lost. The next one is measured from the press point: (40, 20) pixels
  // give (20, 10) units, so x becomes 420.
  pointer.pointerMove(0, centre + Vec2(4, 2));  // under the drag threshold
  pointer.pointerMove(0, centre + Vec2(40, 20));
  EXPECT_FLOAT_EQ(settings().getFloat("x_Jump"), kJumpDesign.x + 20.0f) << "stored during the drag";
  // Again an offset from the press, not from the last move: (-200, 100) / 2 = (-100, 50), which
  // ends at (300, 350), the place the log line below expects.
  pointer.pointerMove(0, centre + Vec2(-200, 100));
  pointer.pointerUp(0, centre + Vec2(-200, 100));
  EXPECT_EQ(position(jump), kJumpDesign + Vec2(-100, 50)) << "follows the finger in canvas units";
  EXPECT_FLOAT_EQ(settings().getFloat("x_Jump"), kJumpDesign.x - 100.0f);
  EXPECT_FLOAT_EQ(settings().getFloat("y_Jump"), kJumpDesign.y + 50.0f);
  for (const char* line : {"PointDown", "BeginDrag", "OnDrag (300, 350)", "endDrag"})
    EXPECT_TRUE(app.log().contains(line)) << line;
}

// Jump and Dash are handed to the editor, while Painel is left out to show that the editor does
// not touch controls missing from its list.
struct EditorFixture : LayoutFixture {
  configHud* hud = app.createObject("configHud")->addComponent<configHud>();
  DragTransform* jump = control("Jump", kJumpDesign, kJumpScale);
  DragTransform* dash = control("Dash", {600.0f, 200.0f});
  DragTransform* unlisted = control("Painel", {50.0f, 50.0f});
  Slider* opacity = app.createObject("Opacidade")->addComponent<Slider>();

  EditorFixture() {
    // The list must be filled before the first step: after that step the tests expect the listed
    // controls to have their edit flag set.
    hud->btns = {jump, dash};
    hud->opacidade = opacity;
    opacity->setRange(configHud::kMinOpacidade, configHud::kMaxOpacidade);
    settings().setFloat("x_Painel", 70.0f);
    settings().setFloat("y_Painel", 80.0f);
    app.step();
  }
};

TEST_F(EditorFixture, SizeAndOpacityChangeTheMovedControlsAtOnce) {
  EXPECT_TRUE(jump->edit && dash->edit);
  EXPECT_FALSE(unlisted->edit);
  // Storing the keys is enough to count as moved. Jump itself still stands at its design place,
  // since it started before they were written.
  settings().setFloat("x_Jump", 10.0f);
  settings().setFloat("y_Jump", 20.0f);
  hud->Tamanho(2.0f);
  // Opacidade takes no argument and works from the slider, so the slider has to be set first.
  opacity->setValue(0.5f, false);
  hud->Opacidade();
  EXPECT_FLOAT_EQ(settings().getFloat(keys::tamanhoBtn), 2.0f);
  EXPECT_FLOAT_EQ(settings().getFloat(keys::opacidadeBtn), 0.5f);
  EXPECT_EQ(scale(jump), kJumpScale / 2.0f);
  EXPECT_FLOAT_EQ(alpha(jump), 0.5f);
  EXPECT_EQ(scale(dash), Vec3(1.0f)) << "never moved";
  EXPECT_FLOAT_EQ(alpha(dash), 1.0f);
}

TEST_F(EditorFixture, ResetClearsTheSlidersAndTheListedControlsOnly) {
  settings().setFloat("x_Jump", 10.0f);
  settings().setFloat("y_Jump", 20.0f);
  settings().setFloat("x_Dash", 30.0f);
  settings().setFloat("y_Dash", 40.0f);
  hud->Tamanho(2.0f);
  opacity->setValue(0.3f, false);
  hud->Opacidade();
  hud->Reset();
  for (const char* key : {keys::tamanhoBtn, keys::opacidadeBtn, "x_Jump", "y_Jump", "x_Dash", "y_Dash"})
    EXPECT_FALSE(settings().hasKey(key)) << key;
  EXPECT_FLOAT_EQ(settings().getFloat("x_Painel"), 70.0f) << "a control outside the editor keeps its place";
  EXPECT_FLOAT_EQ(settings().getFloat("y_Painel"), 80.0f);
  EXPECT_EQ(position(jump), kJumpDesign);
  // Tamanho(2) had brought this down to 0.75, so the check shows that Reset restores the scale as
  // well as the stored keys.
  EXPECT_EQ(scale(jump), kJumpScale);
  EXPECT_FLOAT_EQ(alpha(jump), 1.0f);
  EXPECT_EQ(position(dash), Vec2(600, 200));
  EXPECT_FLOAT_EQ(opacity->value(), 1.0f) << "the slider shows the reset opacity";
}

}  // namespace
}  // namespace tarrow::test
