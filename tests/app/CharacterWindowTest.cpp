// The character as the window draws it: a figure with a face in its skin colour, wearing the
// accessories chosen in each category as shapes of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "economy/Skins.h"
#include "fixtures/WindowFixture.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"
#include "platform/render/SceneView.h"
#include "scenes/OutfitKit.h"

namespace tarrow::test {
namespace {

// Builds a character and a camera by hand, so that each test decides what stands in the picture.
class CharacterWindow : public WindowFixture {
 protected:
  // The three accessory holders hang under the model and the model under the root, so the half
  // turn on the root carries them all. It brings the face to the negative z side, where the camera
  // is placed.
  Skins* dressed(const Vec3& at) {
    GameObject* root = app->createObject("Character");
    root->transform().setPosition(at);
    root->transform().setEulerAngles(Vec3(0, 180, 0));  // facing the camera
    GameObject* model = app->createObject("personagem_Model", root);
    Skins* skins = addOutfit(*app, root, model, app->createObject("items_head", model),
                             app->createObject("items_accessories", model), app->createObject("items_schould", model));
    return skins;
  }
  // The two points must differ, as their difference gives the viewing direction.
  void lookAt(const Vec3& target, const Vec3& from) {
    GameObject* eye = app->createObject("Eye");
    eye->transform().setPosition(from);
    eye->transform().setRotation(maths::lookRotation(target - from));
    eye->addComponent<Camera>()->fieldOfView = 40.0f;
  }
};

Color shownColour(const render::DrawItem& i) { return i.color; }

// Shapes are first compared as draw items, without regard to the camera; only then is the figure
// photographed and single pixels checked.
TEST_F(CharacterWindow, TheFigureHasAFaceInItsSkinAndEveryAccessoryIsAShapeOfItsOwn) {
  Skins* skins = dressed(Vec3(0, 0, 0));
  frames(1);
  skins->colocarSkin(2);  // the green one
  size_t bare = render::collectDrawItems(app->world()).size();
  EXPECT_GE(bare, 8u) << "a body, eyes, a mouth, hands and feet";

  // Each accessory adds shapes of its own, unlike any other accessory's.
  std::vector<std::vector<Color>> looks;
  // Tries a category's accessories one after another. The final -1 keeps the last one from being
  // counted in the next category's looks.
  auto tryOn = [&](std::vector<acessorios>& category, void (Skins::*wear)(int)) {
    for (size_t id = 0; id < category.size(); ++id) {
      // An entry without an object has no shape to add and would fail the count below.
      if (!category[id].Objeto) continue;
      (skins->*wear)(static_cast<int>(id));
      frames(1);  // the shape is put on in the first frame the accessory is worn
      auto items = render::collectDrawItems(app->world());
      EXPECT_GT(items.size(), bare) << category[id].Name << " is worn as a shape";
      std::vector<Color> colours;
      // Reading from index bare relies on the accessory's shapes being listed after those of the
      // bare figure. A look is their colours in order, so two looks differ by a colour or by the
      // number of shapes.
      for (size_t k = bare; k < items.size(); ++k) colours.push_back(shownColour(items[k]));
      looks.push_back(colours);
    }
    (skins->*wear)(-1);
  };
  tryOn(skins->Acessorios.Head, &Skins::activeHead);
  tryOn(skins->Acessorios.Hand, &Skins::activeHand);
  tryOn(skins->Acessorios.Schould, &Skins::activeSchould);
  // Without a minimum, the pairwise comparison would pass even if no accessory had been tried.
  EXPECT_GE(looks.size(), 11u);
  for (size_t a = 0; a < looks.size(); ++a)
    for (size_t b = a + 1; b < looks.size(); ++b) EXPECT_NE(looks[a], looks[b]) << "accessories " << a << " and " << b;

  skins->activeHead(2);  // the crown
  frames(1);
  lookAt(Vec3(0, 1.1f, 0), Vec3(0, 1.4f, -4.0f));
  const render::Picture& picture = photograph();
  if (const char* dir = std::getenv("TARROW_SCREENSHOT_DIR"); dir && *dir)
    EXPECT_EQ(render::writePng(picture, std::filesystem::path(dir) / "character.png"), "");
  auto items = render::collectDrawItems(app->world());
  // The picture's own camera and aspect ratio are used, so that a projected world point falls on
  // the pixel where it was drawn.
  render::Mat4 vp = render::viewProjection(render::findCamera(*app, items), static_cast<float>(kWidth) / kHeight);
  // The projection is used without a check, so the points passed in must lie in front of the
  // camera.
  auto centre = [&](const Vec3& p) {
    auto at = render::projectToWindow(vp, p, Vec2(kWidth, kHeight));
    return pixel(picture, static_cast<int>(at->x), static_cast<int>(at->y));
  };
  Rgb belly = centre(Vec3(0.35f, 0.6f, -0.2f));
  EXPECT_TRUE(belly.g > belly.r + 30 && belly.g > belly.b + 30) << "the green skin beside the belly";
  // The eyes: white around a dark pupil, on the front (the figure faces the camera).
  Rgb pupil = centre(Vec3(-0.17f, 1.17f, -0.5f)), white = centre(Vec3(-0.17f, 1.26f, -0.46f));
  // The limits are sums of three channels: under 200 averages below 67 each, over 560 averages
  // above 186.
  EXPECT_LT(pupil.r + pupil.g + pupil.b, 200) << "a dark pupil";
  EXPECT_GT(white.r + white.g + white.b, 560) << "the white of the eye";
  Rgb crown = centre(Vec3(0.22f, 1.56f, -0.32f));
  // Red must lead blue clearly: 200, 160, 60 passes as gold, while an even grey of 150 fails.
  EXPECT_TRUE(crown.r > 130 && crown.g > 95 && crown.r > crown.b + 80) << "a golden crown on the head: " << crown.r << "," << crown.g << "," << crown.b;
}

TEST_F(CharacterWindow, EffectsAreDrawnAsTheirParticles) {
  lookAt(Vec3(0, 1.5f, 0), Vec3(0, 2.0f, -8.0f));
  // The empty scene already has many colours, so they are counted first and only the increase is
  // credited to the confetti.
  size_t before = colourCount(photograph());
  GameObject* party = app->createObject("Confetti");
  auto* confetti = party->addComponent<ParticleSystem>();
  confetti->preset = "CelebrationEffect";
  confetti->play();
  frames(30);
  const render::Picture& picture = photograph();
  if (const char* dir = std::getenv("TARROW_SCREENSHOT_DIR"); dir && *dir)
    EXPECT_EQ(render::writePng(picture, std::filesystem::path(dir) / "confetti.png"), "");
  // The particle count shows that the effect reached the renderer, and the colour count that it
  // can be seen in the picture.
  EXPECT_GT(shell->stats().sceneParticles, 40);
  EXPECT_GT(colourCount(picture), before + 50) << "confetti of many colours over the sky";
}

}  // namespace
}  // namespace tarrow::test
