/*
 * Puts players into the lobby for the tests and gives each test a Device to act and look through.
 * LobbyWorld::add creates an App in the simulation, wraps it in a Device and passes both to
 * openLobby, which stores the settings, registers the scenes and loads the menu. Each load of the
 * menu scene gets a fresh HubListener, which copies the hub's notices and spent cards into the
 * Device. Clicks, typing and reads go by object path through a Screen made for each call.
 * openLobby takes any App, so real-time devices can use it too.
 */
#include "LobbyWorld.h"

#include <gtest/gtest.h>

#include "fixtures/FindObject.h"
#include "lobby/Catalogue.h"
#include "scenes/LoadingScene.h"
#include "scenes/LobyScene.h"
#include "ui/CnCCEvents.h"

namespace tarrow::test {

namespace {

/// Hears the lobby hub of each new menu scene for the device.
class HubListener : public Component {
 public:
  // Assigned only after addComponent returns, so OnEnable must not use it; the handlers read it
  // when an event arrives.
  Device* device = nullptr;
  void OnEnable() override {
    // A scene without a hub leaves the listener idle instead of failing.
    if (auto* hub = app().findObjectOfType<CnCCEvents>()) {
      hub->infomananger.subscribe(this, &HubListener::onNotice);
      hub->messenger.subscribe(this, &HubListener::onNotice);
      hub->upd_room.subscribe(this, &HubListener::onCard);
    }
  }
  // Two of the hub's events end up here, so notices keeps their texts in one list in order of
  // arrival.
  void onNotice(const std::string& text) { device->notices.push_back(text); }
  void onCard(int n) { device->roomCardsSpent.push_back(n); }
};

}  // namespace

GameObject* Device::object(const std::string& path) const { return Screen{app}.object(path); }
bool Device::shown(const std::string& path) const { return Screen{app}.shown(path); }
std::string Device::text(const std::string& path) const { return Screen{app}.text(path); }
void Device::click(const std::string& path) const { Screen{app}.click(path); }
void Device::type(const std::string& path, const std::string& value) const { Screen{app}.type(path, value); }

// Gives each course in the catalogue a nearly empty scene under its own name, so a starting match
// can load it and a test can tell by the scene's name where a device went.
void registerCourseStandIns(App& app) {
  std::vector<std::string> names{"__treino"};
  for (const ModGame& m : app.shared<Catalogue>().courses()) names.push_back(m.NameScene);
  // Names already registered keep their scene. The lambda copies the name because it runs at load
  // time, after this loop has ended.
  for (const std::string& name : names)
    if (!app.scenes().has(name)) app.scenes().add(name, [name](App& a) { a.createObject("course " + name); });
}

// Rows come in child order, which lets tests index them by place in the stored list. Destroyed
// children are skipped, and a missing panel gives an empty result.
std::vector<ListFriendUI*> friendRows(Device& device) {
  std::vector<ListFriendUI*> rows;
  if (GameObject* content = device.object("Canvas/Lobby/FriendsPanel/contentFriends"))
    for (auto* child : content->transform().children())
      if (!child->isDestroyed())
        if (auto* row = child->getComponent<ListFriendUI>()) rows.push_back(row);
  return rows;
}

// With a region stored and a capacity of 100, a device connects without any choice and small
// groups stay below the limit.
Stored playerSettings(const std::string& name) {
  // A returning player: the first-run terms were confirmed, so no terms panel covers the lobby.
  return {{"name", name}, {"servidor", "sa"}, {"maxconneciton", "100"}, {"addfriend", "true"}, {"firsterm", "true"}};
}

void openLobby(App& app, Device& device, const Stored& stored) {
  for (const auto& [key, value] : stored) {
    // An empty value means an absent key, which is how tests ask for a missing name or capacity.
    if (value.empty()) continue;
    if (key == "maxconneciton" || key == "avatar") app.settings().setInt(key, std::stoi(value));
    else app.settings().setString(key, value);
  }
  registerLobyScene(app);
  registerLoadingScene(app);
  registerCourseStandIns(app);
  // Holds both by reference, so the Device must live as long as the App can load scenes. It hears
  // every load and acts only on the menu's, including a return to it later.
  app.sceneLoaded.addListener([&app, &device](const std::string& scene) {
    if (scene != kLobySceneName) return;
    app.createObject("HubListener")->addComponent<HubListener>()->device = &device;
    if (GameObject* screen = device.object("Canvas/Lobby")) screen->setActive(true);
  });
  // Has to come last: the scene starts from the stored settings, and a listener added after the
  // load would miss it.
  app.scenes().load(kLobySceneName);
}

LobbyWorld::LobbyWorld(rooms::SimulationOptions options) : sim(options) {}

Device& LobbyWorld::add(const std::string& name, const Stored& stored, AppOptions options) {
  // The menu's backend requests go nowhere: these tests are about the room service.
  options.config.set("backend.url", "http://127.0.0.1:1/seg/cod/");
  App& app = sim.addApp(name, options);
  // Held by pointer so that Devices handed out earlier stay in place when the vector grows.
  devices_.push_back(std::make_unique<Device>(Device{app}));
  openLobby(app, *devices_.back(), stored);
  return *devices_.back();
}

// Running until this device arrives moves the whole world on, including devices added before. A
// timeout is reported, but the Device is still returned.
Device& LobbyWorld::join(const std::string& name) {
  Device& d = add(name);
  EXPECT_TRUE(runUntil([&] { return d.rooms().inLobby(); })) << name << " never reached the lobby";
  return d;
}

}  // namespace tarrow::test
