/*
 * Checks how JSON scene text becomes objects, colliders, components, materials and prefabs in an
 * App, and how a faulty entry is reported. Tests that use the Gadget component register it with
 * their App first, then load a text and inspect either the objects built or the error returned.
 * References are resolved by name before components wake. A load is all or nothing: one bad entry,
 * even inside a prefab, fails the whole text and removes what it had built.
 */
#include "platform/engine/SceneFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/engine/MaterialPalette.h"
#include "platform/engine/Renderer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Text.h"

namespace tarrow {
namespace {

// The numbers are fixed because scene text gives the kind as a number: "kind": 1 must load as
// Wild.
enum class Kind { Calm = 0, Wild = 1 };

/// A component with one field of every kind the loader fills.
struct Gadget : Component {
  bool flag = false;
  int count = 0;
  float speed = 0.0f;
  std::string label;
  Vec3 offset{0.0f};
  Kind kind = Kind::Calm;
  Ref<GameObject> target;
  std::vector<Ref<GameObject>> points;
  Ref<Text> caption;
  // Records whether the reference was already set when Awake ran, which could not be told from the
  // finished object afterwards.
  bool awakeSawTarget = false;
  void Awake() override { awakeSawTarget = static_cast<bool>(target); }
};

// Has to run on each new App before a text that uses "Gadget" is loaded; otherwise the load stops
// at an unknown type. The reader matches these names with the entry's keys, and a key that is not
// among them, such as "colour", is an error.
void registerGadget(App& app) {
  app.shared<ComponentTypes>().add<Gadget>("Gadget", [](FieldReader& r, Gadget& g) {
    r("flag", g.flag);
    r("count", g.count);
    r("speed", g.speed);
    r("label", g.label);
    r("offset", g.offset);
    r("kind", g.kind);
    r("target", g.target);
    r("points", g.points);
    r("caption", g.caption);
  });
}

// References come in several forms here: a plain name, a path such as "Points/P0", and a name
// whose object must carry a Text for "caption". P1 is inactive and must still be found. Label is
// placed under Points by its "parent" key, which may only name an object that comes earlier in the
// text.
const char* kGoodScene = R"({ "objects": [
  { "name": "Floor", "position": [0, -0.5, 0], "collider": { "shape": "box", "size": [20, 1, 20] },
    "renderer": { "mesh": "cube", "material": "grass", "color": [0.2, 0.8, 0.3, 1] } },
  { "name": "Goal", "tag": "Finish", "position": [0, 1, 9],
    "collider": { "shape": "sphere", "radius": 2, "trigger": true } },
  { "name": "Points", "children": [
      { "name": "P0", "position": [1, 0, 0] },
      { "name": "P1", "position": [2, 0, 0], "active": false } ] },
  { "name": "Label", "parent": "Points", "components": [ { "type": "Text", "text": "Tempo:" } ] },
  { "name": "Controller", "tag": "GameController", "rotation": [0, 90, 0],
    "components": [ { "type": "Gadget", "flag": true, "count": 3, "speed": 1.5, "label": "x",
                      "offset": [1, 2, 3], "kind": 1, "target": "Goal", "points": ["Points/P0", "P1"],
                      "caption": "Label" } ] }
] })";

TEST(SceneFileTest, BuildsObjectsCollidersAndComponentsWithResolvedReferences) {
  App app;
  registerGadget(app);
  SceneFileResult result = loadSceneText(app, kGoodScene, "good.json");
  ASSERT_TRUE(result) << result.error;
  // Five entries stand at the top level, but Label moves under Points, so only Floor, Goal, Points
  // and Controller count as roots.
  EXPECT_EQ(result.objects.size(), 4u);

  GameObject* floor = app.find("Floor");
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->getComponent<BoxCollider>()->size(), Vec3(20, 1, 20));
  EXPECT_FALSE(floor->getComponent<BoxCollider>()->isTrigger());
  EXPECT_EQ(floor->getComponent<Renderer>()->material().name, "grass");
  EXPECT_FLOAT_EQ(floor->getComponent<Renderer>()->material().color.g, 0.8f);
  GameObject* goal = app.findWithTag("Finish");
  ASSERT_NE(goal, nullptr);
  EXPECT_TRUE(goal->getComponent<SphereCollider>()->isTrigger());

  GameObject* p1 = app.find("Points")->find("P1");
  ASSERT_NE(p1, nullptr);
  EXPECT_FALSE(p1->activeSelf());
  EXPECT_EQ(app.find("Points/Label")->getComponent<Text>()->text(), "Tempo:");

  auto* g = app.findWithTag("GameController")->getComponent<Gadget>();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->flag);
  EXPECT_EQ(g->count, 3);
  EXPECT_FLOAT_EQ(g->speed, 1.5f);
  EXPECT_EQ(g->offset, Vec3(1, 2, 3));
  EXPECT_EQ(g->kind, Kind::Wild);
  EXPECT_EQ(g->target.get(), goal);
  ASSERT_EQ(g->points.size(), 2u);
  // "P1" was given without its path and must resolve to the same inactive child found above.
  EXPECT_EQ(g->points[1].get(), p1);
  EXPECT_EQ(g->caption->text(), "Tempo:");
  EXPECT_TRUE(g->awakeSawTarget) << "references are wired before any component wakes";
  EXPECT_NEAR(g->transform().eulerAngles().y, 90.0f, 1e-3f);
}

TEST(SceneFileTest, ComponentsMayStartSwitchedOffAndABoxMayJoinTheCollider) {
  App app;
  SceneFileResult result = loadSceneText(app, R"({"objects": [{"name": "Panel",
      "collider": {"shape": "box", "size": [3, 0.3, 3]},
      "components": [{"type": "Animator", "enabled": false},
                     {"type": "BoxCollider", "size": [3, 1, 3], "center": [0, 0.5, 0], "trigger": true}]}]})",
                                         "panel.json");
  ASSERT_TRUE(result) << result.error;
  GameObject* panel = app.find("Panel");
  EXPECT_FALSE(panel->getComponent<Animator>()->enabled());
  // The "collider" section and the BoxCollider component each add a box, and the one from the
  // section comes first. The different trigger flags show that neither replaced the other.
  auto boxes = panel->getComponents<BoxCollider>();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_FALSE(boxes[0]->isTrigger());
  EXPECT_TRUE(boxes[1]->isTrigger());
  EXPECT_EQ(boxes[1]->size(), Vec3(3, 1, 3));
  EXPECT_EQ(boxes[1]->center(), Vec3(0, 0.5f, 0));
}

struct BrokenCase {
  const char* name;
  const char* text;
  const char* message;  ///< a fragment of the error
};

// Each text holds one fault, and its message is the part of the error that tells where it is: the
// object, then the component or section, then the field. Gadget is registered for all of these
// cases, so only "Nope" is an unknown type. The names become test names, so they must be unique
// and made of letters, digits or underscores.
const BrokenCase kBroken[] = {
    {"NotJson", "{ objects: ", "broken.json: not a JSON object"},
    {"UnknownSection", R"({"objects": [], "extras": 1})", "unknown section 'extras'"},
    {"UnknownType", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
     "broken.json: object 'A' component 'Nope': unknown type"},
    {"UnknownField", R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "colour": 1}]}]})",
     "object 'A' component 'Gadget': field 'colour': unknown field"},
    {"UnknownObjectKey", R"({"objects": [{"name": "A", "postion": [0, 0, 0]}]})",
     "object 'A': field 'postion': unknown field"},
    {"WrongKind", R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "count": 2.5}]}]})",
     "field 'count': expected a whole number"},
    {"BadVector", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "field 'position': expected [x, y, z]"},
    {"MissingReference", R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "target": "Ghost"}]}]})",
     "object 'A' component 'Gadget': field 'target': no object 'Ghost'"},
    {"AmbiguousReference",
     R"({"objects": [{"name": "B"}, {"name": "B"}, {"name": "A", "components": [{"type": "Gadget", "target": "B"}]}]})",
     "more than one object named 'B'"},
    {"ReferenceWithoutComponent",
     R"({"objects": [{"name": "B"}, {"name": "A", "components": [{"type": "Gadget", "caption": "B"}]}]})",
     "field 'caption': object 'B' lacks the component"},
    {"BadColour", R"({"objects": [{"name": "A", "renderer": {"color": [1, 0]}}]})",
     "object 'A' renderer: field 'color': expected [r, g, b], [r, g, b, a] or a palette colour's name"},
    {"UnknownPaletteColour", R"({"objects": [{"name": "A", "icon": {"color": "pannel"}}]})",
     "object 'A' icon: field 'color': no colour 'pannel' in the palette of style.json"},
    {"UnknownPattern", R"({"objects": [{"name": "A", "renderer": {"pattern": "zigzag"}}]})",
     "broken.json: object 'A' renderer: field 'pattern': 'zigzag' is not one of solid, checker, stripes, arrows, dots, grid"},
    {"PatternNotAText", R"({"objects": [{"name": "A", "renderer": {"pattern": 2}}]})",
     "object 'A' renderer: field 'pattern': expected a text"},
    {"BadShape", R"({"objects": [{"name": "A", "collider": {"shape": "cone"}}]})", "shape 'cone' is not box"},
    {"ColliderTypo", R"({"objects": [{"name": "A", "collider": {"shape": "box", "trigerr": true}}]})",
     "object 'A' collider: field 'trigerr': unknown field"},
    {"NamelessChild", R"({"objects": [{"name": "A", "children": [{"tag": "x"}]}]})", "an object under 'A' has no name"},
    {"UnknownParent", R"({"objects": [{"name": "A", "parent": "Later"}, {"name": "Later"}]})",
     "object 'A': field 'parent': no earlier object 'Later'"},
    {"EnabledNotABool", R"({"objects": [{"name": "A", "components": [{"type": "Animator", "enabled": 0}]}]})",
     "object 'A' component 'Animator': field 'enabled': expected true or false"},
};

class SceneFileBrokenTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(SceneFileBrokenTest, FailsNamingTheEntryAndLeavesNothingBehind) {
  App app;
  registerGadget(app);
  // An object from outside the load, to show that cleaning up after a failure removes only what
  // the load itself made.
  app.createObject("Before");
  SceneFileResult result = loadSceneText(app, GetParam().text, "broken.json");
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find(GetParam().message), std::string::npos) << result.error;
  // The reason must reach the log as well as the result, so a caller that drops the result still
  // leaves a trace of it.
  EXPECT_TRUE(app.log().contains(GetParam().message));
  // Gives any removal put off to the end of a frame the time to happen before the objects are
  // counted.
  app.step();
  EXPECT_EQ(app.world().objects().size(), 1u) << "only the object made before the load is left";
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneFileBrokenTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SceneFileTest, ARendererStartsFromItsPaletteMaterialAndItsOwnFieldsWin) {
  App app;  // the shipped palette: "lava" glows in stripes
  // Expected colours are taken from the palette entry itself, so changing lava's colour in the
  // shipped file does not break this test. Its stripes and glow are still relied on below.
  const Material* lava = app.shared<MaterialPalette>().find("lava");
  ASSERT_NE(lava, nullptr);
  ASSERT_TRUE(loadSceneText(app, R"({ "objects": [
      { "name": "Pool", "renderer": { "material": "lava" } },
      { "name": "Cold", "renderer": { "material": "lava", "emission": 0, "pattern": "checker", "patternSize": 4 } },
      { "name": "Own", "renderer": { "material": "painted", "color": [0, 1, 0, 0.5], "shininess": 3 } } ] })",
                            "look.json"));
  const Material& pool = app.find("Pool")->getComponent<Renderer>()->material();
  EXPECT_EQ(pool.pattern, Pattern::Stripes);
  EXPECT_GT(pool.emission, 0.5f);
  EXPECT_EQ(pool.color, lava->color);
  const Material& cold = app.find("Cold")->getComponent<Renderer>()->material();
  // An emission of 0 written in the entry must override the palette's glow; it is not treated as a
  // value left out.
  EXPECT_EQ(cold.emission, 0.0f);
  EXPECT_EQ(cold.pattern, Pattern::Checker);
  EXPECT_EQ(cold.patternSize, 4.0f);
  EXPECT_EQ(cold.color, lava->color) << "what the entry leaves out stays the palette's";
  const Material& own = app.find("Own")->getComponent<Renderer>()->material();
  EXPECT_EQ(own.name, "painted") << "a name outside the palette keeps the entry's own look";
  EXPECT_EQ(own.pattern, Pattern::Solid);
  // The entry asks for 3, which is cut to the upper limit of 1.
  EXPECT_EQ(own.shininess, 1.0f) << "gloss is clamped to 0..1";
}

TEST(SceneFileTest, ABrokenPaletteEntryIsNamedWithItsFile) {
  App app;
  std::string error;
  // The process id keeps test processes running at the same time from sharing, and then deleting,
  // one folder.
  auto dir = std::filesystem::temp_directory_path() / ("palette-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "materials.json") << R"({ "ok": { "color": [1, 0, 0] }, "bad": { "pattern": "plaid" } })";
  // The callback reads each entry into a material that is thrown away, since only the error
  // matters. "ok" passes and "bad" fails on its pattern, so the message must name the second
  // entry.
  error = readNamedEntries(app, dir / "materials.json", [](const std::string&, FieldReader& r) {
    Material m;
    readMaterialFields(r, m);
  });
  EXPECT_NE(error.find("materials.json: entry 'bad': field 'pattern': 'plaid' is not one of"), std::string::npos)
      << error;
  // The check above is an EXPECT, so a failure there still reaches this line and the folder is
  // removed.
  std::filesystem::remove_all(dir);
}

TEST(SceneFileTest, MissingFileIsAnError) {
  App app;
  SceneFileResult result = loadSceneFile(app, "/nonexistent/course.json");
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("course.json: cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace tarrow

namespace tarrow {
namespace {

TEST(SceneFilePrefabTest, TemplatesBecomeFactoriesWithTheirOwnReferences) {
  App app;
  registerGadget(app);
  // The text places no objects, so whatever is in the world after the load could only have come
  // from trying out the template.
  SceneFileResult r = loadSceneText(app, R"({"objects": [],
    "prefabs": {"Turret": {"name": "Turret", "collider": {"shape": "capsule", "radius": 0.3, "height": 1},
      "children": [{"name": "Muzzle", "position": [0, 1, 0.5]}],
      "components": [{"type": "Gadget", "target": "Muzzle", "count": 2}]}}})",
                                    "arena.json");
  ASSERT_TRUE(r) << r.error;
  EXPECT_TRUE(app.world().objects().empty()) << "the check at load leaves nothing behind";
  GameObject* a = app.instantiate("Turret", Vec3(5, 0, 0));
  GameObject* b = app.instantiate("Turret", Vec3(-5, 0, 0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Two copies are made because one could not show a shared reference: each Gadget must point at
  // the Muzzle under its own turret, not at the other's or at one left from the load.
  EXPECT_EQ(a->getComponent<Gadget>()->target.get(), a->find("Muzzle"));
  EXPECT_EQ(b->getComponent<Gadget>()->target.get(), b->find("Muzzle"));
  EXPECT_EQ(a->getComponent<Gadget>()->count, 2);
  EXPECT_NEAR(b->transform().position().x, -5.0f, 1e-5f);
}

TEST(SceneFilePrefabTest, BrokenTemplateFailsTheLoadNamingIt) {
  App app;
  registerGadget(app);
  // Floor does exist in the same text, but outside the template. Accepting it would tie later
  // copies to an object that may be gone by the time they are made.
  SceneFileResult r = loadSceneText(app, R"({"objects": [{"name": "Floor"}],
    "prefabs": {"Turret": {"name": "Turret", "components": [{"type": "Gadget", "target": "Floor"}]}}})",
                                    "arena.json");
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error, "arena.json: prefab 'Turret': object 'Turret' component 'Gadget': field 'target': no object 'Floor'")
      << "a template sees only its own objects";
  // The failed template must not stay behind as a factory, and the valid Floor has to go as well,
  // as the empty world below shows.
  EXPECT_FALSE(app.prefabs().has("Turret"));
  app.step();
  EXPECT_TRUE(app.world().objects().empty());
}

}  // namespace
}  // namespace tarrow
