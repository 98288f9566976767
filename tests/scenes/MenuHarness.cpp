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

GameObject* Device::object(const std::string& path) const { return Screen{*app_}.object(path); }
bool Device::shown(const std::string& path) const { return Screen{*app_}.shown(path); }
std::string Device::text(const std::string& path) const { return Screen{*app_}.text(path); }
void Device::click(const std::string& path) { Screen{*app_}.click(path); }
void Device::type(const std::string& path, const std::string& value) { Screen{*app_}.type(path, value); }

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
