// The menu's settings panel and the control layout editor scene, end to end on virtual time.
#include <gtest/gtest.h>

#include "MenuHarness.h"
#include "platform/engine/AudioSource.h"
#include "platform/net/LoopbackTransport.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "profile/StoredKeys.h"
#include "scenes/EditarHudScene.h"
#include "scenes/LoadingScene.h"
#include "scenes/CourseScenes.h"
#include "server/rooms/LoopbackHost.h"

namespace tarrow::test {
namespace {

/// A shipped course, loaded as a match loads it.
constexpr const char* kCourse = "FallGlass";

// The backend is declared before the device, so the device is destroyed first and never outlives
// the server it talks to. The device is null until openMenu() has run, and the other helpers need
// it.
struct Settings : ::testing::Test {
  LiveBackend backend;
  std::unique_ptr<Device> device;

  // This only prepares the account, the accepted terms, the stored code and the course scenes. The
  // menu itself starts with device->openMenu(), which leaves each test room to store settings or
  // install a transport first.
  void openMenu() {
    backend.addAccount("A1B2C3", "Bia");
    device = std::make_unique<Device>(backend, "phone");
    acceptTermsBefore(app());
    app().settings().setString(keys::cod, "A1B2C3");
    registerCourseScenes(app());
  }
  App& app() { return device->app(); }
  /// The editor keeps its controls on its canvas, a course under its controls holder.
  RectTransform* control(const std::string& name) {
    // The name must exist in one of the two places. The lookup is repeated on each call, so it
    // finds the control of whichever scene is loaded now.
    GameObject* o = app().find("Canvas/" + name);
    if (!o) o = app().find("Canvas/Mobile_controller/" + name);
    return o->getComponent<RectTransform>();
  }
  float alpha(const std::string& name) { return control(name)->getComponent<CanvasGroup>()->alpha(); }
};

TEST_F(Settings, TheEditorMovesResizesAndFadesControlsAndAMatchSceneShowsTheLayout) {
  openMenu();
  Log serverLog;
  rooms::LoopbackHost host(rooms::ServerLimits{}, serverLog);
  auto& client = app().shared<net::RoomClient>();
  client.setTransportFactory([&] { return std::make_unique<net::LoopbackTransport>(host); });
  // App and room host share one clock. Each round gives the host the app's time, steps the app and
  // then pumps the host, so the host works after the app's frame.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      host.setNow(app().time());
      app().step();
      host.pump();
    }
  };
  device->openMenu();
  client.setNickname("Bia");
  ASSERT_TRUE(client.connectUsingSettings());
  // Connecting takes several rounds of exchange; the loop stops as soon as the client is ready and
  // gives up after 60.
  for (int i = 0; i < 60 && !client.isConnectedAndReady(); ++i) frames(1);
  ASSERT_TRUE(client.isConnectedAndReady());

  device->click("Canvas/Menu/btn_config");
  device->click("Canvas/Menu/Config/btn_editarhud");
  frames(10);
  EXPECT_FALSE(client.isConnected()) << "the editor drops the room connection";
  ASSERT_EQ(app().scenes().activeName(), kEditarHudSceneName);

  // A screen twice the design size: the canvas scale factor is 2.
  app().find("Canvas")->getComponent<Canvas>()->setPixelSize({3840.0f, 2160.0f});
  // Copies are kept, because the course loaded later has controls of its own to compare with them.
  // Anchored positions are in canvas units, so the enlarged window does not alter them.
  const Vec2 jumpDesign = control("btn_jump")->anchoredPosition();
  const Vec3 jumpScale = control("btn_jump")->transform().localScale();
  const Vec2 dashDesign = control("btn_dash")->anchoredPosition();
  auto& pointer = app().shared<EventSystem>();
  Vec2 at = control("btn_jump")->screenRect().center();
  pointer.pointerDown(0, at);
  // Ten moves of (-30, 15) pixels add up to (-300, 150). The release happens at that same point
  // and adds no travel.
  for (int step = 1; step <= 10; ++step) {
    pointer.pointerMove(0, at + Vec2(-30.0f, 15.0f) * static_cast<float>(step));
    frames(1);
  }
  pointer.pointerUp(0, at + Vec2(-300.0f, 150.0f));
  const Vec2 moved = jumpDesign + Vec2(-150.0f, 75.0f);
  EXPECT_EQ(control("btn_jump")->anchoredPosition(), moved) << "300 px at scale 2 is 150 canvas units";
  EXPECT_EQ(control("btn_dash")->anchoredPosition(), dashDesign);

  // The sliders act on btn_jump, the control just dragged. A size value of 2 is expected to halve
  // the scale, as the slider value divides it.
  ASSERT_TRUE(app().find("Canvas/Menu/Tamanho")->getComponent<Slider>()->drag(2.0f));
  ASSERT_TRUE(app().find("Canvas/Menu/Opacidade")->getComponent<Slider>()->drag(0.5f));
  EXPECT_EQ(control("btn_jump")->transform().localScale(), jumpScale / 2.0f);
  EXPECT_FLOAT_EQ(alpha("btn_jump"), 0.5f);
  EXPECT_FLOAT_EQ(alpha("btn_dash"), 1.0f) << "controls never moved keep their design";

  device->click("Canvas/Menu/btn_sair");
  frames(1);
  EXPECT_EQ(app().scenes().activeName(), kLoadingSceneName);

  // The course is another scene with its own btn_jump under the controls holder, so the layout can
  // only match if it was kept outside the editor scene.
  app().scenes().load(kCourse);
  frames(1);
  EXPECT_EQ(control("btn_jump")->anchoredPosition(), moved);
  EXPECT_EQ(control("btn_jump")->transform().localScale(), jumpScale / 2.0f);
  EXPECT_FLOAT_EQ(alpha("btn_jump"), 0.5f);
  EXPECT_EQ(control("btn_dash")->anchoredPosition(), dashDesign);
  EXPECT_FLOAT_EQ(alpha("btn_dash"), 1.0f);
}

TEST_F(Settings, TheMenuAppliesStoredChoicesAndSwitchesItsLabels) {
  openMenu();
  // Both values are stored before the menu starts, so what is checked next was read from the
  // settings and not chosen on the panel.
  app().settings().setFloat(keys::volumeAudio, 0.4f);
  app().settings().setInt(keys::language, 1);
  device->openMenu();
  EXPECT_FLOAT_EQ(app().find("Musica")->getComponent<AudioSource>()->volume(), 0.4f);
  EXPECT_EQ(device->object("Canvas/Menu/Config/qualidade")->getComponent<Dropdown>()->value(), 1)
      << "the first start stores quality 1 before the panel reads it";
  EXPECT_EQ(app().qualityLevel(), 1);
  EXPECT_EQ(device->text("Canvas/Menu/Config/btn_salvar/Text"), "Save") << "English was stored";
  EXPECT_EQ(device->text("Canvas/Menu/Config/btn_voltar/Text"), " back");

  device->click("Canvas/Menu/btn_config");
  auto* choice = app().find("Canvas/Menu/Config/idioma")->getComponent<Dropdown>();
  EXPECT_EQ(choice->value(), 1);
  // Choosing a language takes effect at once: the labels and the stored value are checked before
  // btn_salvar is pressed.
  ASSERT_TRUE(choice->choose(0));
  EXPECT_EQ(device->text("Canvas/Menu/Config/btn_salvar/Text"), "Salvar");
  EXPECT_EQ(device->text("Canvas/Menu/Config/txt_musica"), "musica");
  EXPECT_EQ(app().settings().getInt(keys::language), 0);

  // Volume and quality are checked only after btn_salvar, and both new values differ from the
  // earlier 0.4 and 1, so a change that was not applied would show.
  app().find("Canvas/Menu/Config/som")->getComponent<Slider>()->drag(0.8f);
  app().find("Canvas/Menu/Config/qualidade")->getComponent<Dropdown>()->choose(2);
  device->click("Canvas/Menu/Config/btn_salvar");
  EXPECT_FLOAT_EQ(app().find("Musica")->getComponent<AudioSource>()->volume(), 0.8f);
  EXPECT_EQ(app().qualityLevel(), 2);
  device->click("Canvas/Menu/Config/btn_sair");
  EXPECT_TRUE(app().quitRequested());
}

}  // namespace
}  // namespace tarrow::test
