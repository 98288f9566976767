/*
 * Runs the game in a real window and checks it from both ends: input goes in through the GLFW and
 * ImGui callbacks, and the results are read from TouchInput, the widgets and the pixels of a
 * photographed frame. Each test builds its objects in the app, then runs frames so they are laid
 * out and drawn. The painter's drawnRect ties the two ends together, telling where a widget landed
 * so the test can click it or sample its pixels. The order matters: a widget has to be drawn
 * before its rectangle is asked for, and a frame has to run after an event before its effect is
 * checked.
 */
#include <backends/imgui_impl_glfw.h>
#include <stb_image.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "fixtures/WindowFixture.h"
#include "fixtures/ObstacleCourse.h"
#include "platform/kit/TouchInput.h"
#include "platform/render/SceneView.h"
#include "platform/render/WidgetPainter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/kit/TouchButton.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace tarrow::test {
namespace {

using CourseWindow = WindowFixture;

TEST_F(CourseWindow, TheCourseIsDrawnInManyColoursWithThePlayerOnScreen) {
  ObstacleCourse course = buildObstacleCourse(*app);
  frames(90);  // the player lands, rivals stride, the sweeper turns
  const render::Picture& picture = photograph();
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);
  EXPECT_GT(colourCount(picture), 300u) << "lit shapes, nameplates and the HUD";

  auto items = render::collectDrawItems(app->world());
  // Shapes left out of view are counted too, so drawn plus culled must account for the whole list;
  // a shape dropped without being counted would show here.
  EXPECT_EQ(shell->stats().sceneShapes + shell->stats().sceneCulled, static_cast<int>(items.size()))
      << "one draw per shape in view";
  EXPECT_GT(shell->stats().sceneShapes, 0);
  auto camera = render::findCamera(*app, items);
  EXPECT_EQ(camera.position, course.camera->transform().position()) << "the follow camera drives the view";
  // The cast keeps the division in floating point. Between integers, a 1280 by 720 window would
  // get an aspect of 1 and the projected point would miss the player.
  render::Mat4 vp = render::viewProjection(camera, static_cast<float>(kWidth) / kHeight);
  // Aims 0.9 above the player's position, at the body instead of the ground. The result is empty
  // when the point can't be projected, so the test stops before sampling.
  auto body = render::projectToWindow(vp, course.player->transform().position() + Vec3(0, 0.9f, 0), Vec2(kWidth, kHeight));
  ASSERT_TRUE(body);
  // Offsets of -4, -2, 0, 2 and 4 on both axes give 25 samples, so a solid patch of the body is
  // required and one lucky pixel isn't enough.
  for (int dy = -4; dy <= 4; dy += 2)
    for (int dx = -4; dx <= 4; dx += 2) {
      Rgb c = pixel(picture, static_cast<int>(body->x) + dx, static_cast<int>(body->y) + dy);
      EXPECT_FALSE(isSkyColour(c)) << "sky where the player stands, at offset " << dx << "," << dy;
      // Lighting changes how bright the body is, so red is compared with green by a margin and not
      // with a fixed colour.
      EXPECT_GT(c.r, c.g + 40) << "the local player is drawn in its red roster colour";
    }

  // The process id keeps test processes running side by side from writing over each other's
  // picture.
  auto file = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-course.png");
  ASSERT_EQ(render::writePng(picture, file), "");
  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file holds, so the decoded bytes have
  // the same layout as picture.rgba and can be compared directly.
  unsigned char* back = stbi_load(file.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  // Compares alpha and row order as well as colour, so a picture written upside down fails.
  EXPECT_EQ(std::memcmp(back, picture.rgba.data(), picture.rgba.size()), 0) << "the PNG holds the frame as drawn";
  // The buffer was allocated by stb_image and must be released by it.
  stbi_image_free(back);
  std::filesystem::remove(file);
}

TEST_F(CourseWindow, KeysAndMouseThroughTheWindowsCallbacksDriveThePlayerAndTheCamera) {
  ObstacleCourse course = buildObstacleCourse(*app, 1);
  GLFWwindow* w = shell->window().handle();
  // The window's first events (focus arriving) are handled before any key is sent.
  for (int i = 0; i < 1000 && !shell->window().focused(); ++i) frames(1);
  // The wait above gives up after 1000 frames, so a window that gets no focus fails here instead
  // of hanging the run.
  ASSERT_TRUE(shell->window().focused());
  ASSERT_TRUE(app->runUntil([&] { return course.actor->isGrounded(); }, 5.0));
  // Taken after landing, so that the distance below comes from the run alone.
  float startZ = course.player->transform().position().z;

  // One press holds the key through all 60 frames, until the release is sent.
  render::Window::keyCallback(w, GLFW_KEY_W, 0, GLFW_PRESS, 0);
  frames(60);
  EXPECT_GT(course.player->transform().position().z, startZ + 3.0f) << "W runs away from the camera";
  render::Window::keyCallback(w, GLFW_KEY_W, 0, GLFW_RELEASE, 0);
  frames(30);
  EXPECT_EQ(app->shared<TouchInput>().axis("Vertical"), 0.0f);

  render::Window::keyCallback(w, GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
  frames(1);
  EXPECT_TRUE(app->shared<TouchInput>().buttonDown("Jump"));
  render::Window::keyCallback(w, GLFW_KEY_SPACE, 0, GLFW_RELEASE, 0);
  frames(15);
  // The key is already up for these 15 frames: a tap is enough to jump, and the height is read
  // while the player is still in the air.
  EXPECT_GT(course.player->transform().position().y, 1.0f) << "Space jumps";

  float yaw = course.camera->yaw();
  // The cursor is placed before the button goes down, so the drag is a known 6 pixels to the
  // right. Otherwise it would start from wherever the cursor was last.
  render::Window::cursorCallback(w, 400, 300);
  render::Window::mouseButtonCallback(w, GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
  render::Window::cursorCallback(w, 406, 300);
  frames(1);
  EXPECT_GT(course.camera->yaw(), yaw) << "dragging right turns the view right";
  render::Window::mouseButtonCallback(w, GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE, 0);

  render::Window::keyCallback(w, GLFW_KEY_F, 0, GLFW_PRESS, 0);
  render::Window::keyCallback(w, GLFW_KEY_E, 0, GLFW_PRESS, 0);
  frames(1);
  EXPECT_TRUE(app->shared<TouchInput>().buttonDown("attack"));
  EXPECT_TRUE(app->shared<TouchInput>().buttonDown("bandeirao"));
  // No release is sent for F or E, so only the loss of focus can let go of the attack.
  render::Window::focusCallback(w, GLFW_FALSE);
  frames(1);
  EXPECT_FALSE(app->shared<TouchInput>().button("attack")) << "losing focus lets go of every key";
}

TEST_F(CourseWindow, NameplatesFollowTheirCharacterAndACanvasItCarriesStaysOnScreen) {
  ObstacleCourse course = buildObstacleCourse(*app, 2);
  GameObject* rival = course.rivals.at(0);
  auto* name = rival->find("Nameplate")->getComponent<Text>();
  // The player's own on-screen readout hangs under its character, on a canvas of its own.
  GameObject* hud = app->createObject("PlayerHud", course.player);
  // At a scale of 1 a canvas unit is a pixel, so the sizes given below can be compared with window
  // coordinates.
  hud->addComponent<Canvas>()->setScaleFactor(1.0f);
  // Anchored to the top right corner: the centre stands 60 left of it and 20 below. A box of 120
  // by 30 then ends at kWidth (60 - 60 = 0 from the edge) and begins 20 - 15 = 5 pixels from the
  // top, as checked at the end.
  auto* ping = placed<Text>(*app, "PING", hud, Vec2(1, 1), Vec2(-60, -20), Vec2(120, 30));
  ping->setText("Ping:42");
  frames(30);

  auto items = render::collectDrawItems(app->world());
  render::Mat4 vp = render::viewProjection(render::findCamera(*app, items), static_cast<float>(kWidth) / kHeight);
  // The expected point is worked out from the world and the camera, apart from the painter, so the
  // two can disagree.
  auto head = render::projectToWindow(vp, name->gameObject().transform().position(), Vec2(kWidth, kHeight));
  ASSERT_TRUE(head);
  auto plate = shell->painter().drawnRect(name);
  ASSERT_TRUE(plate) << "the rival's name is drawn";
  EXPECT_NEAR(plate->centre().x, head->x, 2.0f) << "centred over the character";
  // Window y grows downwards, so max.y is the plate's lower edge.
  EXPECT_NEAR(plate->max.y, head->y, 2.0f) << "standing on the point above its head";

  auto readout = shell->painter().drawnRect(ping);
  ASSERT_TRUE(readout) << "the carried canvas is drawn";
  EXPECT_NEAR(readout->max.x, kWidth, 1.0f) << "at its corner of the screen, not at the character";
  EXPECT_NEAR(readout->min.y, 5.0f, 1.0f);
}

using WidgetWindow = WindowFixture;

TEST_F(WidgetWindow, ControlsActThroughTheWidgetCallsAndRichTextIsRendered) {
  // The controls are given no position of their own in this test, so where each one landed is
  // asked from the painter once they are drawn.
  GameObject* canvas = app->createObject("Canvas");
  GameObject* panel = app->createObject("Panel", canvas);
  GameObject* go = app->createObject("btn_go", panel);
  auto* button = go->addComponent<Button>();
  app->createObject("Text", go)->addComponent<Text>("Jogar");
  int clicks = 0;
  button->onClick.addListener([&] { ++clicks; });
  auto* locked = app->createObject("btn_locked", panel)->addComponent<Button>();
  locked->setInteractable(false);
  int lockedClicks = 0;
  locked->onClick.addListener([&] { ++lockedClicks; });
  auto* toggle = app->createObject("Term_service", panel)->addComponent<Toggle>();
  // If the tags were printed as plain text, the letters wouldn't turn red. Six wide capitals at
  // size 40 leave far more than the 200 red pixels asked for below.
  app->createObject("title", panel)->addComponent<Text>("<size=40><color=#FF0000>MMMMMM</color></size>");
  auto* bar = app->createObject("fill", panel)->addComponent<Image>();
  bar->setColor({0, 1, 0, 1});
  bar->setFillAmount(0.5f);
  // A notice's countdown: a slider the player cannot move, its fill in the notice's colour.
  GameObject* countdown = app->createObject("sliderBar", panel);
  auto* gauge = countdown->addComponent<Slider>();
  gauge->setInteractable(false);
  gauge->setValue(0.25f);
  app->createObject("fill", countdown)->addComponent<Image>()->setColor({0, 1, 1, 1});
  // The clicks below need the controls on screen, so frames run first.
  frames(2);

  clickAt(*shell, button);
  EXPECT_EQ(clicks, 1);
  clickAt(*shell, toggle);
  EXPECT_TRUE(toggle->isOn());
  clickAt(*shell, locked);
  EXPECT_EQ(lockedClicks, 0) << "a control that cannot be operated ignores the pointer";

  const render::Picture& picture = photograph();
  int red = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      Rgb c = pixel(picture, x, y);
      // The comparison adds 1 for a red pixel and 0 otherwise. Letter edges blended with the
      // background may fall outside the limits and simply aren't counted.
      red += c.r > 200 && c.g < 60 && c.b < 60;
    }
  EXPECT_GT(red, 200) << "the colour and size tags style the text instead of being printed";

  auto rect = shell->painter().drawnRect(bar);
  ASSERT_TRUE(rect);
  int y = static_cast<int>(rect->centre().y);
  // With a fill of 0.5, the samples at 0.25 and 0.9 of the width fall on either side of its end.
  Rgb filled = pixel(picture, static_cast<int>(rect->min.x + (rect->max.x - rect->min.x) * 0.25f), y - 4);
  Rgb empty = pixel(picture, static_cast<int>(rect->min.x + (rect->max.x - rect->min.x) * 0.9f), y - 4);
  EXPECT_GT(filled.g, 200);
  EXPECT_LT(empty.g, 120) << "the bar is drawn to its fill amount";

  auto gaugeRect = shell->painter().drawnRect(gauge);
  ASSERT_TRUE(gaugeRect);
  int gy = static_cast<int>(gaugeRect->centre().y);
  float gw = gaugeRect->max.x - gaugeRect->min.x;
  // The slider stands at 0.25, so 0.1 of the width lies inside the fill and 0.6 well past it.
  Rgb left = pixel(picture, static_cast<int>(gaugeRect->min.x + gw * 0.1f), gy);
  Rgb right = pixel(picture, static_cast<int>(gaugeRect->min.x + gw * 0.6f), gy);
  EXPECT_TRUE(left.g > 200 && left.b > 200 && left.r < 60) << "the countdown shows its time left in the notice's colour";
  EXPECT_FALSE(right.g > 200 && right.b > 200) << "and no more";
}

TEST_F(WidgetWindow, TextTypedIntoAFieldReachesItWhenEditingEndsAndMovesNobody) {
  GameObject* canvas = app->createObject("CanvasLogin");
  GameObject* panel = app->createObject("Panel", canvas);
  auto* field = app->createObject("InputName", panel)->addComponent<InputField>();
  // "Awesome" has seven letters, so a limit of five must leave "Aweso".
  field->setCharacterLimit(5);
  // Kept as a list so the test can tell how often editing ended as well as with what text.
  std::vector<std::string> ended;
  field->onEndEdit.addListener([&](const std::string& t) { ended.push_back(t); });
  frames(2);
  clickAt(*shell, field);
  GLFWwindow* w = shell->window().handle();
  for (char c : std::string("Awesome")) {
    // The letter reaches the field through ImGui's character callback, while the key event below
    // goes through the game's window. Sending both shows that the field keeps the key from
    // steering the player.
    ImGui_ImplGlfw_CharCallback(w, static_cast<unsigned>(c));
    render::Window::keyCallback(w, GLFW_KEY_A, 0, GLFW_PRESS, 0);  // what GLFW also reports for the key
    // A frame for each letter lets the field take it before the next one arrives.
    shell->frame();
  }
  EXPECT_EQ(app->shared<TouchInput>().axis("Horizontal"), 0.0f) << "keys typed into a field drive nothing else";
  EXPECT_TRUE(ended.empty()) << "the field hears of the text when editing ends";
  // Enter ends the edit. Its release follows a frame later, so the press is seen by itself first.
  ImGui_ImplGlfw_KeyCallback(w, GLFW_KEY_ENTER, 0, GLFW_PRESS, 0);
  shell->frame();
  ImGui_ImplGlfw_KeyCallback(w, GLFW_KEY_ENTER, 0, GLFW_RELEASE, 0);
  frames(2);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(field->text(), "Aweso") << "typing goes through type(), so the character limit holds";
}

TEST_F(WidgetWindow, OnScreenControlsAreDrawnAtTheirRectanglesAndTakeTheMouseLikeAFinger) {
  GameObject* hud = app->createObject("HUD");
  hud->addComponent<Canvas>()->setReferenceResolution(Vec2(kWidth * 2, kHeight * 2), 0.5f);  // scale 0.5
  auto* jump = placed<TouchButton>(*app, "btn_Jump", hud, Vec2(1, 0), Vec2(-100, 100), Vec2(120, 120));
  // The name under which TouchInput reports this pad, asked for below.
  jump->buttonName = "Jump";
  // At the scale of 0.5, the 300 by 100 units become 150 by 50 pixels.
  auto* play = placed<Button>(*app, "btn_play", hud, Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(300, 100));
  int clicks = 0;
  play->onClick.addListener([&] { ++clicks; });
  // Anchored to the top left corner. At scale 0.5 the centre is 100 pixels across and 20 down and
  // the bar is 200 wide, so it runs from 0 to 200 and its half fill ends at 100. The samples
  // below, at 0.2 and 0.8, stand near 40 and 160.
  auto* bar = placed<Image>(*app, "fill", hud, Vec2(0, 1), Vec2(200, -40), Vec2(400, 40));
  bar->setColor({1, 0, 1, 1});
  bar->setFillAmount(0.5f);
  frames(2);

  auto rect = shell->painter().drawnRect(play);
  ASSERT_TRUE(rect);
  EXPECT_NEAR(rect->max.x - rect->min.x, 150, 1) << "canvas units times the scale factor the window gives";
  EXPECT_NEAR(rect->centre().x, kWidth / 2, 1);
  EXPECT_NEAR(rect->centre().y, kHeight / 2, 1);

  GLFWwindow* w = shell->window().handle();
  // The widget must already have been drawn, since its rectangle is read straight from the
  // optional. The cursor moves first so the button event happens over the widget, and the caller
  // runs a frame for it to take effect.
  auto press = [&](const Component* widget, bool down) {
    auto r = shell->painter().drawnRect(widget);
    render::Window::cursorCallback(w, r->centre().x, r->centre().y);
    render::Window::mouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, down ? GLFW_PRESS : GLFW_RELEASE, 0);
  };
  press(play, true);
  // Press and release get a frame each, so the button sees the pointer held before it is let go.
  frames(1);
  press(play, false);
  frames(1);
  EXPECT_EQ(clicks, 1) << "pressed and released on the button";
  EXPECT_FALSE(app->shared<TouchInput>().button("attack")) << "a click on a widget is not an attack";

  press(jump, true);
  frames(1);
  EXPECT_TRUE(jump->isPressed());
  EXPECT_TRUE(app->shared<TouchInput>().buttonDown("Jump"));
  press(jump, false);
  frames(1);
  EXPECT_FALSE(app->shared<TouchInput>().button("Jump"));

  const render::Picture& picture = photograph();
  auto fill = shell->painter().drawnRect(bar);
  ASSERT_TRUE(fill);
  int y = static_cast<int>(fill->centre().y);
  Rgb filled = pixel(picture, static_cast<int>(fill->min.x + (fill->max.x - fill->min.x) * 0.2f), y);
  Rgb empty = pixel(picture, static_cast<int>(fill->min.x + (fill->max.x - fill->min.x) * 0.8f), y);
  EXPECT_TRUE(filled.r > 200 && filled.g < 60 && filled.b > 200) << filled.r << "," << filled.g << "," << filled.b;
  EXPECT_TRUE(isSkyColour(empty)) << "beyond its fill the picture shows what is behind it";
}

/// The bounding box of the bright (white type) pixels inside a window rectangle.
struct Ink {
  // The box starts inside out, with its minimums huge and its maximums at -1, so the first bright
  // pixel sets all four sides. Until then any() is false and the other results mean nothing.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool any() const { return x1 >= 0; }
  float centreX() const { return (x0 + x1) * 0.5f; }
  float centreY() const { return (y0 + y1) * 0.5f; }
  // Both ends are bright pixels, so one is added: rows 3 to 5 are three pixels high.
  int height() const { return y1 - y0 + 1; }
};
// The rectangle is cut to the picture, so a box reaching past the window reads no pixel outside
// it. Its right and lower ends are excluded.
Ink inkIn(const render::Picture& p, const render::WidgetPainter::ScreenRect& r) {
  Ink ink;
  for (int y = std::max(0, static_cast<int>(r.min.y)); y < std::min(p.height, static_cast<int>(r.max.y)); ++y)
    for (int x = std::max(0, static_cast<int>(r.min.x)); x < std::min(p.width, static_cast<int>(r.max.x)); ++x) {
      Rgb c = pixel(p, x, y);
      // All three channels must be bright, which leaves out coloured pixels and the dimmer,
      // smoothed edges of letters. The ink can therefore be slightly smaller than the drawn shape.
      if (c.r < 200 || c.g < 200 || c.b < 200) continue;
      ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y), ink.x1 = std::max(ink.x1, x), ink.y1 = std::max(ink.y1, y);
    }
  return ink;
}

/// A white text filling a dark box of the canvas, so its ink is all that is bright there.
Text* textInBox(App& app, GameObject* canvas, const Vec2& size, const std::string& words, int fontSize) {
  auto* box = placed<Image>(app, "box", canvas, Vec2(0.5f, 0.5f), Vec2(0, 0), size);
  // These shares come to about 13 and 26 out of 255, far below the 200 that counts as ink.
  box->setColor({0.05f, 0.05f, 0.1f, 1});
  GameObject* o = app.createObject("words", &box->gameObject());
  // Anchors at opposite corners stretch the words over the whole box, so the text's drawn
  // rectangle can stand for the box.
  o->addComponent<RectTransform>()->setAnchors(Vec2(0), Vec2(1));
  auto* text = o->addComponent<Text>(words);
  text->setFontSize(fontSize);
  text->setColor(Color::white());
  return text;
}

TEST_F(WidgetWindow, TextsStandWhereTheirAlignmentPutsThemInTheirBox) {
  using H = Text::Alignment;
  using V = Text::VerticalAlignment;
  struct Case {
    H across;
    V down;
    float wantX, wantY;  ///< where the ink's centre stands, as a share of the box (0 left/top, 1 right/bottom)
  };
  const Case cases[] = {{H::Left, V::Top, 0, 0},   {H::Center, V::Top, 0.5f, 0},   {H::Right, V::Top, 1, 0},
                        {H::Left, V::Middle, 0, 0.5f}, {H::Center, V::Middle, 0.5f, 0.5f}, {H::Right, V::Middle, 1, 0.5f},
                        {H::Left, V::Bottom, 0, 1}, {H::Center, V::Bottom, 0.5f, 1}, {H::Right, V::Bottom, 1, 1}};
  GameObject* hud = app->createObject("HUD");
  hud->addComponent<Canvas>()->setScaleFactor(1.0f);
  Text* text = textInBox(*app, hud, Vec2(600, 300), "VAI!", 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "alignment " << static_cast<int>(c.across) << "/" << static_cast<int>(c.down));
    text->setAlignment(c.across);
    text->setVerticalAlignment(c.down);
    // A new alignment shows once a frame has been drawn with it, so the frame comes before both
    // the picture and the rectangle.
    frames(1);
    const render::Picture& picture = photograph();
    auto box = shell->painter().drawnRect(text);
    ASSERT_TRUE(box);
    Ink ink = inkIn(picture, *box);
    ASSERT_TRUE(ink.any()) << "the words are drawn";
    float w = box->max.x - box->min.x, h = box->max.y - box->min.y;
    float inkW = static_cast<float>(ink.x1 - ink.x0), inkH = static_cast<float>(ink.height());
    // Where the ink's centre would stand: its half-size in from the edge the alignment names.
    float x = box->min.x + inkW * 0.5f + (w - inkW) * c.wantX;
    // For example, ink 36 high in the box of 300 should be centred 18, 150 or 282 pixels down for
    // shares of 0, 0.5 and 1: 18 plus none, half or all of the 264 left over.
    float y = box->min.y + inkH * 0.5f + (h - inkH) * c.wantY;
    // The tolerance is small beside the step between two alignments. Ink 100 wide in the box of
    // 600 moves 250 pixels from left to centre, so a wrong alignment can't pass as a near miss.
    EXPECT_NEAR(ink.centreX(), x, 12.0f);
    EXPECT_NEAR(ink.centreY(), y, 24.0f);  // a line is taller than its capitals
  }
}

TEST_F(WidgetWindow, TypeIsAsLargeAsItsSizeAsksEvenPastTheLargeFaces) {
  GameObject* hud = app->createObject("HUD");
  hud->addComponent<Canvas>()->setScaleFactor(1.0f);
  Text* digit = textInBox(*app, hud, Vec2(500, 400), "8", 40);
  digit->setAlignment(Text::Alignment::Center);
  // Draws the same digit again at another size and measures it. Only the height is returned, so no
  // picture has to outlive the next call.
  auto inkHeight = [&](int fontSize) {
    digit->setFontSize(fontSize);
    frames(1);
    const render::Picture& picture = photograph();
    return inkIn(picture, *shell->painter().drawnRect(digit)).height();
  };
  int small = inkHeight(40), large = inkHeight(240);
  // Sets a floor of 132 pixels, so the ratio below can't pass with both sizes drawn too small.
  EXPECT_GT(large, 240 * 0.55) << "a digit's ink is over half its type size";
  // The slack covers rounding to whole pixels: 168 over 28 is 6, but one more pixel in the small
  // digit gives 5.8. Type held at 96 would reach only about 2.4 and fail.
  EXPECT_NEAR(static_cast<float>(large) / small, 6.0f, 0.5f) << "six times the size, six times as tall";
}

TEST_F(WidgetWindow, AnInvisibleTapAreaShowsWhatIsUnderItAndStillTakesTheFinger) {
  GameObject* hud = app->createObject("HUD");
  hud->addComponent<Canvas>()->setScaleFactor(1.0f);
  // The menu's double-tap area over the character: a touch pad whose own picture is clear.
  auto* area = placed<TouchButton>(*app, "btn_personagem", hud, Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(300, 400));
  area->buttonName = "Personagem";
  // White with no alpha: if the alpha were ignored, the samples below would find white instead of
  // sky.
  area->gameObject().addComponent<Image>()->setColor({1, 1, 1, 0});
  frames(2);
  const render::Picture& picture = photograph();
  auto rect = shell->painter().drawnRect(area);
  ASSERT_TRUE(rect) << "it is on screen to be tapped";
  // Nine points spread over the middle of the area, so a picture or label covering just part of it
  // is likely to be caught.
  for (float fx : {0.3f, 0.5f, 0.7f})
    for (float fy : {0.3f, 0.5f, 0.7f}) {
      Rgb c = pixel(picture, static_cast<int>(rect->min.x + (rect->max.x - rect->min.x) * fx),
                    static_cast<int>(rect->min.y + (rect->max.y - rect->min.y) * fy));
      EXPECT_TRUE(isSkyColour(c)) << "nothing is painted over what lies under it: " << c.r << "," << c.g << "," << c.b;
    }
  GLFWwindow* w = shell->window().handle();
  render::Window::cursorCallback(w, rect->centre().x, rect->centre().y);
  render::Window::mouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
  frames(1);
  EXPECT_TRUE(area->isPressed());
  render::Window::mouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
  frames(1);
}

TEST_F(WidgetWindow, APlacedFieldUnderAPanelOpenedLaterStaysUnderItAndTakesNoTyping) {
  GameObject* hud = app->createObject("HUD");
  hud->addComponent<Canvas>()->setScaleFactor(1.0f);
  auto* field = placed<InputField>(*app, "InputName", hud, Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(400, 60));
  field->setText("Jogador_B1F0");
  std::vector<std::string> typed;
  field->onEndEdit.addListener([&](const std::string& t) { typed.push_back(t); });
  // A pop-up over the whole screen, after the field in drawing order, that stops the touches.
  GameObject* popup = app->createObject("RewardTarrow", hud);
  auto* cover = popup->addComponent<RectTransform>();
  cover->setAnchors(Vec2(0), Vec2(1));
  auto* shade = popup->addComponent<Image>();
  shade->setColor({0.9f, 0.1f, 0.6f, 1});
  // Drawing over the field hides it; this is what also keeps the pointer from reaching it. The
  // test needs both.
  shade->setBlocksTouches(true);
  frames(2);
  // The field keeps a drawn rectangle while it is covered. The same one is used again after the
  // pop-up closes, as nothing moves the field.
  auto rect = shell->painter().drawnRect(field);
  ASSERT_TRUE(rect);
  const render::Picture& covered = photograph();
  for (float fx : {0.1f, 0.5f, 0.9f}) {
    Rgb c = pixel(covered, static_cast<int>(rect->min.x + (rect->max.x - rect->min.x) * fx), static_cast<int>(rect->centre().y));
    // The pop-up's colour comes to about 229, 25 and 153, within these limits; the field's light
    // face would fail on green.
    EXPECT_TRUE(c.r > 200 && c.g < 60 && c.b > 120) << "the pop-up covers the field: " << c.r << "," << c.g << "," << c.b;
  }
  GLFWwindow* w = shell->window().handle();
  render::Window::cursorCallback(w, rect->centre().x, rect->centre().y);
  // The click is handed to ImGui's own callback, the way by which a text field would gain the
  // keyboard.
  ImGui_ImplGlfw_MouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
  shell->frame();
  ImGui_ImplGlfw_MouseButtonCallback(w, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
  shell->frame();
  ImGui_ImplGlfw_CharCallback(w, static_cast<unsigned>('x'));
  // The field reports its text when editing ends, so without Enter the list would stay empty even
  // if the field had taken the letter.
  ImGui_ImplGlfw_KeyCallback(w, GLFW_KEY_ENTER, 0, GLFW_PRESS, 0);
  shell->frame();
  ImGui_ImplGlfw_KeyCallback(w, GLFW_KEY_ENTER, 0, GLFW_RELEASE, 0);
  frames(2);
  EXPECT_TRUE(typed.empty()) << "a covered field takes no typing";

  popup->setActive(false);  // closed: the field is on top again and takes the keyboard
  frames(2);
  const render::Picture& open = photograph();
  // Sampled near the right end, past the words, so it reads the field's face and not a letter.
  Rgb face = pixel(open, static_cast<int>(rect->min.x + (rect->max.x - rect->min.x) * 0.9f), static_cast<int>(rect->centre().y));
  EXPECT_TRUE(face.r > 200 && face.g > 200 && face.b > 200) << "the field is drawn again";
  clickAt(*shell, field);
  ImGui_ImplGlfw_CharCallback(w, static_cast<unsigned>('!'));
  shell->frame();
  ImGui_ImplGlfw_KeyCallback(w, GLFW_KEY_ENTER, 0, GLFW_PRESS, 0);
  shell->frame();
  ImGui_ImplGlfw_KeyCallback(w, GLFW_KEY_ENTER, 0, GLFW_RELEASE, 0);
  frames(2);
  ASSERT_EQ(typed.size(), 1u);
  // The new character follows the old text, and the 'x' typed while the field was covered has left
  // no trace.
  EXPECT_EQ(typed[0], "Jogador_B1F0!");
}

TEST_F(WidgetWindow, F1LaysTheInspectorOverTheGameScreensAndBackAndDrivesNothing) {
  GameObject* hud = app->createObject("HUD");
  hud->addComponent<Canvas>()->setScaleFactor(1.0f);
  auto* play = placed<Button>(*app, "btn_play", hud, Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(300, 100));
  frames(2);
  // Taken as a copy, since it is compared with photographs made later in the test.
  const render::Picture game = photograph();
  ASSERT_FALSE(shell->painter().inspectorShown()) << "players never see it";

  GLFWwindow* w = shell->window().handle();
  render::Window::keyCallback(w, GLFW_KEY_F1, 0, GLFW_PRESS, 0);
  render::Window::keyCallback(w, GLFW_KEY_F1, 0, GLFW_RELEASE, 0);
  frames(2);
  EXPECT_TRUE(shell->painter().inspectorShown());
  const render::Picture inspected = photograph();
  EXPECT_NE(game.rgba, inspected.rgba) << "the inspector's panel is drawn over the screen";
  EXPECT_TRUE(shell->painter().drawnRect(play)) << "the game's own drawing goes on under it";
  EXPECT_FALSE(app->shared<TouchInput>().button("Jump"));

  // No release follows this time: the press alone switches the inspector.
  render::Window::keyCallback(w, GLFW_KEY_F1, 0, GLFW_PRESS, 0);
  frames(2);
  EXPECT_FALSE(shell->painter().inspectorShown());
  // Every byte must match, which works because nothing in this scene moves between the two
  // photographs.
  EXPECT_EQ(photograph().rgba, game.rgba) << "and gone again";
}

}  // namespace
}  // namespace tarrow::test
