// Screens written as scene files: rectangles on a reference canvas, captions, icons, widget
// fields and included files.
#include <gtest/gtest.h>

#include <fstream>

#include "fixtures/TempFolder.h"
#include "platform/engine/App.h"
#include "platform/engine/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Palette.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace tarrow {
namespace {

// Shop stretches over the whole canvas, so its size is added to the canvas size instead of being a
// size of its own: on 1280×720, [-80, -120] gives 1200×600, and the position then moves it down
// 20, leaving x from 40 to 1240 and y from 40 to 640. btn_comprar, musica and InputCode sit on a
// single anchor point, where size is the real width and height. The tests look objects up by path
// and count on this child order.
const char* kScreen = R"({ "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas", "referenceResolution": [1280, 720],
                                        "matchWidthOrHeight": 1, "sortingOrder": 2 } ],
    "children": [
      { "name": "Shop", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-80, -120], "position": [0, -20] },
        "components": [ { "type": "Image", "sprite": "panel", "color": "panel", "blocksTouches": true } ],
        "children": [
          { "name": "titulo", "rect": { "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 64] },
            "caption": { "text": "loja", "fontSize": 40, "alignment": "left", "verticalAlignment": "top",
                        "color": [0.1, 0.1, 0.1] } },
          { "name": "btn_comprar", "rect": { "anchor": [1, 0], "pivot": [1, 0], "size": [260, 84], "position": [-24, 24] },
            "caption": "comprar", "icon": "icon_coin", "components": [ { "type": "Button" } ] },
          { "name": "musica", "rect": { "anchor": [0, 0], "pivot": [0, 0], "size": [64, 64], "position": [24, 24] },
            "components": [ { "type": "Toggle", "isOn": true, "interactable": false } ] },
          { "name": "InputCode", "rect": { "size": [300, 60] },
            "components": [ { "type": "InputField", "characterLimit": 6 } ] },
          { "name": "volume", "components": [ { "type": "Slider", "range": [0, 10], "value": 4 } ] } ] } ] }
] })";

// Loads the screen once and lays it out at three pixel sizes, then checks what each field turned
// into on the components. Positions depend on the canvas size, so they are read again after every
// setPixelSize, while texts, colours and flags are read once after the loop.
TEST(SceneFileWidgetTest, PlacesWidgetsOnTheReferenceCanvasAtEveryScreenSize) {
  App app;
  SceneFileResult result = loadSceneText(app, kScreen, "shop.json");
  ASSERT_TRUE(result) << result.error;
  auto* canvas = app.find("Canvas")->getComponent<Canvas>();
  EXPECT_EQ(canvas->referenceResolution(), Vec2(1280, 720));
  EXPECT_EQ(canvas->sortingOrder(), 2);

  // The scale is the pixel height divided by the reference height of 720, because
  // matchWidthOrHeight is 1: 1080 / 720 = 1.5 whatever the width.
  struct Case {
    Vec2 pixels;
    float scale;
  };
  // Matched to the height: a 2400×1080 phone gets the 1080p scale and a wider canvas.
  for (const Case& c : {Case{{1280, 720}, 1.0f}, Case{{1920, 1080}, 1.5f}, Case{{2400, 1080}, 1.5f}}) {
    canvas->setPixelSize(c.pixels);
    ASSERT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    // The canvas size in reference units. A 2400×1080 screen at scale 1.5 is 1600×720 units, so
    // only the width differs from the reference and the expected x edges have to be worked out
    // from it.
    Vec2 units = c.pixels / c.scale;
    Rect shop = app.find("Canvas/Shop")->getComponent<RectTransform>()->canvasRect();
    EXPECT_NEAR(shop.min.x, 40.0f, 1e-3f);
    EXPECT_NEAR(shop.max.x, units.x - 40.0f, 1e-3f);
    EXPECT_NEAR(shop.min.y, 40.0f, 1e-3f) << "the position moves the inset panel down";
    EXPECT_NEAR(shop.max.y, units.y - 80.0f, 1e-3f);

    // screenRect is in pixels while canvasRect is in canvas units, hence the multiplication by the
    // scale and the looser tolerance. Anchor and pivot are both the panel's bottom right corner,
    // so at 1920×1080 the right edge lies at (1280 - 40 - 24) * 1.5 = 1824 and the bottom at (40 +
    // 24) * 1.5 = 96.
    Rect buy = app.find("Canvas/Shop/btn_comprar")->getComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(buy.max.x, (units.x - 40.0f - 24.0f) * c.scale, 1e-2f) << "kept to the panel's right edge";
    EXPECT_NEAR(buy.min.y, (40.0f + 24.0f) * c.scale, 1e-2f);
    EXPECT_NEAR(buy.height(), 84.0f * c.scale, 1e-2f);

    // A width of 0 between anchors 0 and 1 means exactly as wide as the panel, and the pivot at
    // the top hangs the 64 unit high title from the panel's upper edge.
    Rect title = app.find("Canvas/Shop/titulo")->getComponent<RectTransform>()->canvasRect();
    EXPECT_NEAR(title.max.y, shop.max.y, 1e-3f);
    EXPECT_NEAR(title.width(), shop.width(), 1e-3f) << "stretched across the panel";
  }

  // The entry lists only a Button. Its Text comes from the caption and its Image from the icon,
  // all on the same object.
  GameObject* buy = app.find("Canvas/Shop/btn_comprar");
  EXPECT_EQ(buy->getComponent<Text>()->text(), "comprar");
  EXPECT_EQ(buy->getComponent<Text>()->alignment(), Text::Alignment::Center) << "captions are centred unless told";
  EXPECT_EQ(buy->getComponent<Image>()->sprite(), "icon_coin");
  EXPECT_NE(buy->getComponent<Button>(), nullptr);
  auto* title = app.find("Canvas/Shop/titulo")->getComponent<Text>();
  EXPECT_EQ(title->fontSize(), 40);
  EXPECT_EQ(title->alignment(), Text::Alignment::Left);
  EXPECT_EQ(title->verticalAlignment(), Text::VerticalAlignment::Top);
  EXPECT_FLOAT_EQ(title->color().r, 0.1f);
  auto* panel = app.find("Canvas/Shop")->getComponent<Image>();
  EXPECT_TRUE(panel->blocksTouches());
  // The lookup may give null, so it is asserted before being dereferenced, and the palette's own
  // error is printed to tell a palette that failed to load from a missing name.
  const Color* shared = app.shared<Palette>().find("panel");
  ASSERT_TRUE(shared) << app.shared<Palette>().error();
  EXPECT_EQ(panel->color(), *shared) << "a colour named in the file is the style's palette entry";
  auto* music = app.find("Canvas/Shop/musica")->getComponent<Toggle>();
  EXPECT_TRUE(music->isOn());
  EXPECT_FALSE(music->interactable());
  EXPECT_EQ(app.find("Canvas/Shop/InputCode")->getComponent<InputField>()->characterLimit(), 6);
  EXPECT_FLOAT_EQ(app.find("Canvas/Shop/volume")->getComponent<Slider>()->value(), 4.0f);

  // Children are compared by name as one list, so a missing, extra or swapped child fails the same
  // check.
  std::vector<std::string> order;
  for (GameObject* child : app.find("Canvas/Shop")->transform().children()) order.push_back(child->name());
  EXPECT_EQ(order, (std::vector<std::string>{"titulo", "btn_comprar", "musica", "InputCode", "volume"}))
      << "drawn in the order the file lists them";
}

// With expand the smaller of the two pixel to reference ratios becomes the scale, so neither side
// of the canvas drops below 1280×720 and the spare room goes to the other side.
TEST(SceneFileWidgetTest, AnExpandingCanvasKeepsTheWholeReferenceOnScreenOfAnyShape) {
  App app;
  ASSERT_TRUE(loadSceneText(app, R"({"objects": [{"name": "Canvas",
      "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "expand": true}]}]})", "menu.json"));
  auto* canvas = app.find("Canvas")->getComponent<Canvas>();
  struct Case {
    Vec2 pixels, units;
  };
  // One case per shape: the same shape, wider and taller. For 1024×1100 the ratios are 0.8 and
  // about 1.53; 0.8 wins and gives 1024 / 0.8 = 1280 by 1100 / 0.8 = 1375. For 2400×1080 the
  // height's 1.5 wins and gives 1600×720.
  for (const Case& c : {Case{{1920, 1080}, {1280, 720}}, Case{{2400, 1080}, {1600, 720}}, Case{{1024, 1100}, {1280, 1375}}}) {
    canvas->setPixelSize(c.pixels);
    EXPECT_NEAR(canvas->size().x, c.units.x, 0.5f) << c.pixels.x << "x" << c.pixels.y;
    EXPECT_NEAR(canvas->size().y, c.units.y, 0.5f) << c.pixels.x << "x" << c.pixels.y;
  }
}

// One faulty entry and the error it must cause. The object text is pasted into a scene as it
// stands, so it has to be valid JSON for the loader to reach the fault itself.
struct BrokenWidget {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  const char* object;   ///< one entry of the objects list
  const char* message;  ///< a fragment of the error
};

// Messages start with the object's path where the place matters, and with the field where only the
// rule does. Some rows look alike but differ on purpose: a single 'anchor' is reported as
// 'anchorMin', horizontal alignment takes "center" but vertical takes "middle", and a negative
// size is refused only on one anchor point, since a stretched rectangle uses it as an inset.
const BrokenWidget kBrokenWidgets[] = {
    {"RectNotAnObject", R"({"name": "A", "rect": [0, 0]})", "object 'A': field 'rect': expected an object of fields"},
    {"RectTypo", R"({"name": "A", "rect": {"sise": [1, 1]}})", "object 'A' rect: field 'sise': unknown field"},
    {"RectSizeNotAPair", R"({"name": "A", "rect": {"size": [1, 2, 3]}})", "object 'A' rect: field 'size': expected [x, y]"},
    {"AnchorOutside", R"({"name": "A", "rect": {"anchor": [1.5, 0]}})", "field 'anchorMin': anchors are fractions"},
    {"AnchorsCrossed", R"({"name": "A", "rect": {"anchorMin": [1, 0], "anchorMax": [0, 1]}})", "the lower one first"},
    {"AnchorTwice", R"({"name": "A", "rect": {"anchor": [0, 0], "anchorMax": [1, 1]}})",
     "field 'anchor': give either 'anchor' or 'anchorMin' and 'anchorMax'"},
    {"PivotOutside", R"({"name": "A", "rect": {"pivot": [0.5, 2]}})", "field 'pivot': the pivot is a fraction"},
    {"NegativeSizeOnAPoint", R"({"name": "A", "rect": {"anchor": [0, 0], "size": [-10, 20]}})",
     "field 'size': a rectangle on one anchor point has no negative size"},
    {"RectComponentTypo", R"({"name": "A", "components": [{"type": "RectTransform", "anchr": [0, 0]}]})",
     "object 'A' component 'RectTransform': field 'anchr': unknown field"},
    {"CaptionNotText", R"({"name": "A", "caption": 5})", "object 'A': field 'caption': expected a text or an object"},
    {"CaptionBesideText", R"({"name": "A", "caption": "jogar", "components": [{"type": "Text"}]})",
     "object 'A': field 'caption': the object also lists a Text"},
    {"IconBesideImage", R"({"name": "A", "icon": "icon_gem", "components": [{"type": "Image"}]})",
     "object 'A': field 'icon': the object also lists an Image"},
    {"CaptionFieldTypo", R"({"name": "A", "caption": {"txt": "jogar"}})", "object 'A' caption: field 'txt': unknown field"},
    {"BadAlignment", R"({"name": "A", "caption": {"text": "x", "alignment": "middle"}})",
     "object 'A' caption: field 'alignment': expected one of left, center, right"},
    {"BadVerticalAlignment", R"({"name": "A", "caption": {"text": "x", "verticalAlignment": "center"}})",
     "object 'A' caption: field 'verticalAlignment': expected one of top, middle, bottom"},
    {"ZeroFontSize", R"({"name": "A", "components": [{"type": "Text", "fontSize": 0}]})",
     "field 'fontSize': a font size is above zero"},
    {"IconSpriteNotText", R"({"name": "A", "icon": {"sprite": 3}})", "object 'A' icon: field 'sprite': expected a text"},
    {"FlatReference", R"({"name": "A", "components": [{"type": "Canvas", "referenceResolution": [1280, 0]}]})",
     "field 'referenceResolution': a reference resolution is wider and taller"},
    {"MatchOutside", R"({"name": "A", "components": [{"type": "Canvas", "matchWidthOrHeight": 2}]})",
     "field 'matchWidthOrHeight': expected a number from 0"},
    {"ToggleOnNotABool", R"({"name": "A", "components": [{"type": "Toggle", "isOn": "yes"}]})",
     "component 'Toggle': field 'isOn': expected true or false"},
    {"SliderRangeBackwards", R"({"name": "A", "components": [{"type": "Slider", "range": [5, 1]}]})",
     "field 'range': expected [min, max] with min below max"},
    {"InputLimitNotWhole", R"({"name": "A", "components": [{"type": "InputField", "characterLimit": 1.5}]})",
     "field 'characterLimit': expected a whole number"},
    {"BadWidgetDeepInTree",
     R"({"name": "Canvas", "children": [{"name": "Menu", "children": [{"name": "btn", "rect": {"size": "big"}}]}]})",
     "object 'Canvas/Menu/btn' rect: field 'size': expected [x, y]"},
    {"IncludeMissing", R"({"include": "screens/nowhere.json"})",
     "include under 'the scene': screens/nowhere.json: cannot be read"},
    {"IncludeWithMore", R"({"include": "screens/x.json", "name": "A"})",
     "an include under 'the scene': field 'name': unknown field"},
};

class SceneFileBrokenWidgetTest : public ::testing::TestWithParam<BrokenWidget> {};

// Runs once per row of kBrokenWidgets and checks both halves of a failed load: the error text and
// the untouched world.
TEST_P(SceneFileBrokenWidgetTest, FailsNamingTheEntryAndLeavesNothingBehind) {
  App app;
  // Stands for a scene already running. It shows that undoing the load removes the load's own
  // objects and not everything in the world.
  app.createObject("Before");
  // A good entry comes before the faulty one, so a loader that kept what it had read up to the
  // fault would leave "Fine" behind and be caught by the count.
  std::string text = std::string(R"({"objects": [{"name": "Fine", "rect": {"size": [10, 10]}}, )") +
                     GetParam().object + "]}";
  SceneFileResult result = loadSceneText(app, text, "screen.json");
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find(GetParam().message), std::string::npos) << result.error;
  // rfind with position 0 can match only at the start, so this asks that the error begins with the
  // file name.
  EXPECT_EQ(result.error.rfind("screen.json: ", 0), 0u) << result.error;
  // Objects are counted after a step, so a removal that waits for the step has been carried out,
  // and anything the load left queued would show up.
  app.step();
  EXPECT_EQ(app.world().objects().size(), 1u) << "only the object made before the load is left";
}

// Names each case after its row, so a failure reads as BadAlignment and not as a bare index.
INSTANTIATE_TEST_SUITE_P(Cases, SceneFileBrokenWidgetTest, ::testing::ValuesIn(kBrokenWidgets),
                         [](const auto& info) { return std::string(info.param.name); });

/// An assets folder of its own, so included files can be written for the test.
struct IncludeFixture : ::testing::Test {
  // Declared before the app: members are destroyed in reverse order, so the App goes first and the
  // folder outlives it.
  test::TempFolder assets{"scene-include"};
  // Held by pointer because the App can be built only once the folder's path is in its config.
  std::unique_ptr<App> app;

  void SetUp() override {
    // Has to come before any write, as an ofstream creates a file but not the folder it belongs
    // in.
    std::filesystem::create_directories(assets.path / "screens");
    Config config = Config::defaults();
    // Include paths are looked up from this folder, so it is set before the App is constructed
    // from the config.
    config.set("assets.dir", assets.path.string());
    app = std::make_unique<App>(AppOptions{.config = config});
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the next line loads it. Names are relative to the assets folder.
  void write(const std::string& name, const std::string& text) { std::ofstream(assets.path / name) << text; }
};

// Covers an include inside an include: the scene pulls in the header, which pulls in the badge.
// The header names it "screens/badge.json" although both lie in the same folder, since paths start
// at the assets folder and not at the including file.
TEST_F(IncludeFixture, IncludedObjectsHangWhereTheIncludeStands) {
  write("screens/header.json", R"({"objects": [
      {"name": "TXT_Coins", "rect": {"anchor": [1, 1], "size": [120, 48]}, "caption": "0"},
      {"name": "btn_loja", "caption": "loja", "components": [{"type": "Button"}]},
      {"include": "screens/badge.json"}],
    "prefabs": {"Row": {"name": "Row", "caption": "linha"}}})");
  write("screens/badge.json", R"({"objects": [{"name": "verificado", "icon": "badge_verified"}]})");
  SceneFileResult result = loadSceneText(*app, R"({"objects": [
      {"name": "Canvas", "children": [{"name": "Menu", "children": [{"include": "screens/header.json"}]}]},
      {"name": "Conexao"}]})",
                                         "Loby.json");
  ASSERT_TRUE(result) << result.error;
  // The two are Canvas and Conexao. The list holds top level entries, so Menu and everything
  // included below it are not counted.
  EXPECT_EQ(result.objects.size(), 2u) << "included objects hang under the including entry's parent";
  EXPECT_EQ(app->find("Canvas/Menu/TXT_Coins")->getComponent<Text>()->text(), "0");
  EXPECT_EQ(app->find("Canvas/Menu/verificado")->getComponent<Image>()->sprite(), "badge_verified");
  EXPECT_TRUE(app->prefabs().has("Row")) << "an included file's templates are registered too";
  std::vector<std::string> order;
  for (GameObject* child : app->find("Canvas/Menu")->transform().children()) order.push_back(child->name());
  // The badge's object takes the place of its include entry, after the header's own two, so
  // nesting does not disturb the order.
  EXPECT_EQ(order, (std::vector<std::string>{"TXT_Coins", "btn_loja", "verificado"}));
}

// Both cases share one app, so the second also starts from whatever the first failed load left,
// which must be nothing.
TEST_F(IncludeFixture, AFaultInsideAnIncludeNamesBothFilesAndUndoesEverything) {
  write("screens/shop.json", R"({"objects": [{"name": "btn_comprar", "rect": {"pivot": [3, 0]}}]})");
  write("screens/loop.json", R"({"objects": [{"name": "A", "children": [{"include": "screens/loop.json"}]}]})");
  struct Case {
    const char* scene;
    const char* error;
  };
  // The error lists the files from the outside in, then the object by its path in the finished
  // tree: btn_comprar is written at the top of shop.json but reported as 'Canvas/btn_comprar',
  // where the include hangs it. The loop must be reported as an error when the file comes up again
  // inside itself, otherwise loading would never end.
  for (const Case& c : {
           Case{R"({"objects": [{"name": "Canvas", "children": [{"include": "screens/shop.json"}]}]})",
                "Loby.json: screens/shop.json: object 'Canvas/btn_comprar' rect: field 'pivot': the pivot is a fraction of "
                "the rectangle from 0 to 1"},
           Case{R"({"objects": [{"include": "screens/loop.json"}]})",
                "Loby.json: screens/loop.json: include 'screens/loop.json' includes itself"},
       }) {
    SceneFileResult result = loadSceneText(*app, c.scene, "Loby.json");
    EXPECT_FALSE(result);
    // The whole message is compared here, not a fragment, so the order of the file names counts
    // too.
    EXPECT_EQ(result.error, c.error);
    app->step();
    EXPECT_TRUE(app->world().objects().empty()) << c.scene;
  }
}

}  // namespace
}  // namespace tarrow
