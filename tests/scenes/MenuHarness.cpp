/*
 * Runs the backend the menu tests talk to and operates an App's widgets as a player would. A
 * LiveBackend keeps its store apart from its server, so accounts survive a restart. A Device
 * copies the backend's address into its configuration when it is built, which is why the backend
 * must exist first and why a restart has to keep the port. Presses and typing return without
 * waiting for an answer, so callers follow them with waitFor or settle.
 */
#include "MenuHarness.h"

#include <gtest/gtest.h>

#include <random>

#include "profile/StoredKeys.h"
#include "scenes/EditarHudScene.h"
#include "scenes/LoadingScene.h"
#include "scenes/LobyScene.h"
#include "ui/TypeMsgSystem.h"

namespace tarrow::test {

backend::BackendSettings LiveBackend::defaultSettings() {
  backend::BackendSettings settings;
  settings.threads = 4;
  return settings;
}

LiveBackend::LiveBackend(backend::BackendSettings settings, backend::BackendApi::SteadyClock clock)
    : settings_(std::move(settings)), clock_(std::move(clock)) {
  std::random_device seed;
  // The random suffix keeps backends that run at the same time in separate directories.
  dir_ = std::filesystem::temp_directory_path() / ("tarrow-menu-" + std::to_string(seed()));
  std::filesystem::create_directories(dir_);
  auto opened = backend::BackendStore::open("sqlite:" + (dir_ / "backend.db").string(), 4);
  if (!opened.store) ADD_FAILURE() << "backend store: " << opened.error;
  store_ = opened.store;
  restart();
}

// The order matters: the server shares the store, so it goes first, then the store lets go of the
// database file, then the directory is deleted. The error_code form keeps a failed removal from
// throwing out of the destructor.
LiveBackend::~LiveBackend() {
  stop();
  store_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void LiveBackend::stop() {
  // The check allows a second stop, and the first restart from the constructor, when no server
  // exists yet.
  if (server_) server_->stop();
  server_.reset();
}

void LiveBackend::restart() {
  stop();
  server_ = std::make_unique<backend::BackendServer>(store_, settings_, clock_);
  // port_ is 0 the first time, which lets the system pick a free port; the chosen one is kept and
  // asked for again on later restarts.
  auto started = server_->start("127.0.0.1", port_);
  if (!started.port) ADD_FAILURE() << "backend: " << started.error;
  port_ = started.port;
  url_ = server_->baseUrl();
}

void LiveBackend::addAccount(const std::string& code, const std::string& name, int trophies) {
  ASSERT_EQ(store().createAccount(code, name), backend::CreateResult::Created);
  backend::ProfileUpload upload;
  // createAccount takes no trophies, so they follow as an upload with just that field set.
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

void Device::signUp(const std::string& nickname) {
  click("Canvas/Start/btn_start");
  type("Canvas/CanvasLogin/InputName", nickname);
  click("Canvas/CanvasLogin/btn_criar");
}

// False when the object is missing, has no Button, or the button refuses the press.
bool Device::tryClick(const std::string& path) {
  GameObject* o = object(path);
  auto* b = o ? o->getComponent<Button>() : nullptr;
  return b && b->click();
}

bool Device::tryType(const std::string& path, const std::string& value) {
  GameObject* o = object(path);
  auto* f = o ? o->getComponent<InputField>() : nullptr;
  return f && f->type(value);
}

void Device::collectPrize() {
  if (!shown("Canvas/RewardTarrow")) return;
  auto* collect = object("Canvas/RewardTarrow/btn_receber")->getComponent<Button>();
  // The button may not accept a press yet when the prize appears, so this allows it 5 s of game
  // time.
  ASSERT_TRUE(waitFor([&] { return collect->canOperate(); })) << "the prize cannot be collected";
  collect->click();
}

bool Device::tryRecoveryByEmail(const std::string& email, const std::string& code) {
  bool taken = tryClick("Canvas/Start/btn_abrirRecuperacao");
  // The call stands before "&& taken" so that it runs even after an earlier step failed; the other
  // way round, one refusal would skip the remaining steps.
  taken = tryType("Canvas/Start/Recuperacao/EmailRecuepracao", email) && taken;
  taken = tryClick("Canvas/Start/Recuperacao/btn_codigoRecup") && taken;
  // The request for the code must be answered before the code is typed in.
  settle();
  taken = tryType("Canvas/Start/Recuperacao/codRecuepracao", code) && taken;
  taken = tryClick("Canvas/Start/Recuperacao/btn_recuperacao") && taken;
  settle();
  return taken;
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

// Returns right after the load without running a frame for the requests, so the caller steps the
// app itself.
std::unique_ptr<App> openMenuAgainst(const std::string& backendUrl, const std::string& code) {
  Config config = Config::defaults();
  config.set("backend.url", backendUrl);
  auto app = std::make_unique<App>(AppOptions{.config = config});
  acceptTermsBefore(*app);
  app->settings().setString(keys::cod, code);
  registerLobyScene(*app);
  app->scenes().load(kLobySceneName);
  return app;
}

}  // namespace tarrow::test
