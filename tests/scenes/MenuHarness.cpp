#include "MenuHarness.h"

#include <gtest/gtest.h>

#include <random>

#include "profile/StoredKeys.h"
#include "scenes/EditarHudScene.h"
#include "scenes/LoadingScene.h"
#include "scenes/LobyScene.h"
#include "ui/TypeMsgSystem.h"

namespace tarrow::test {

LiveBackend::LiveBackend() {
  std::random_device seed;
  dir_ = std::filesystem::temp_directory_path() / ("tarrow-menu-" + std::to_string(seed()));
  std::filesystem::create_directories(dir_);
  auto opened = backend::BackendStore::open("sqlite:" + (dir_ / "backend.db").string(), 4);
  if (!opened.store) ADD_FAILURE() << "backend store: " << opened.error;
  backend::BackendSettings settings;
  settings.threads = 4;
  server_ = std::make_unique<backend::BackendServer>(opened.store, settings);
  auto started = server_->start("127.0.0.1", 0);
  if (!started.port) ADD_FAILURE() << "backend: " << started.error;
}

LiveBackend::~LiveBackend() {
  server_->stop();
  server_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void LiveBackend::addAccount(const std::string& code, const std::string& name, int trophies) {
  ASSERT_TRUE(store().createAccount(code, name));
  backend::ProfileUpload upload;
  upload.trophies = trophies;
  store().uploadProfile(code, upload);
}

Device::Device(LiveBackend& backend, const std::string& name, const std::filesystem::path& settingsFile,
               const std::string& appVersion) {
  Config config = Config::defaults();
  config.set("backend.url", backend.url());
  config.set("app.version", appVersion);
  app_ = std::make_unique<App>(AppOptions{.device = name, .settingsFile = settingsFile, .config = config});
  registerLobyScene(*app_);
  registerLoadingScene(*app_);
  registerEditarHudScene(*app_);
}

void Device::openMenu() {
  app_->scenes().load(kLobySceneName);
  settle();
}

bool Device::waitFor(const std::function<bool()>& condition, double seconds) {
  return app_->runUntil(condition, seconds);
}

GameObject* Device::object(const std::string& path) const {
  GameObject* found = findAnywhere(*app_, path);
  if (!found) ADD_FAILURE() << "no object at " << path;
  return found;
}

bool Device::shown(const std::string& path) const {
  GameObject* o = object(path);
  return o && o->activeInHierarchy();
}

GameObject* findAnywhere(App& app, std::string_view path) {
  std::string_view head = path.substr(0, path.find('/'));
  std::string_view rest = head.size() < path.size() ? path.substr(head.size() + 1) : std::string_view();
  for (GameObject* o : app.world().objects()) {
    if (o->isDestroyed() || o->transform().parent() || o->name() != head) continue;
    if (rest.empty()) return o;
    if (GameObject* hit = o->find(rest); hit && !hit->isDestroyed()) return hit;
  }
  return nullptr;
}

std::string Device::text(const std::string& path) const {
  GameObject* o = object(path);
  auto* t = o ? o->getComponent<Text>() : nullptr;
  if (!t) ADD_FAILURE() << "no text at " << path;
  return t ? t->text() : std::string();
}

void Device::click(const std::string& path) {
  GameObject* o = object(path);
  auto* b = o ? o->getComponent<Button>() : nullptr;
  ASSERT_NE(b, nullptr) << "no button at " << path;
  EXPECT_TRUE(b->click()) << path << " cannot be pressed";
}

void Device::type(const std::string& path, const std::string& value) {
  GameObject* o = object(path);
  auto* f = o ? o->getComponent<InputField>() : nullptr;
  ASSERT_NE(f, nullptr) << "no field at " << path;
  EXPECT_TRUE(f->type(value)) << path << " takes no typing";
}

std::vector<std::string> Device::notices() const {
  std::vector<std::string> out;
  for (auto* popup : app_->findObjectsOfType<TypeMsgSystem>())
    if (!popup->isDestroyed() && !popup->gameObject().isDestroyed())
      out.push_back((popup->titulo ? popup->titulo->text() : "") + "|" + (popup->msg ? popup->msg->text() : ""));
  return out;
}

void acceptTermsBefore(App& app) {
  app.settings().setString(keys::firsterm, "true");
  app.settings().setString(keys::term, "true");
  app.settings().setString(keys::terms, "true");
}

}  // namespace tarrow::test
