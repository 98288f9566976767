#pragma once
// A real backend on a loopback port with a temporary SQLite file, and devices (Apps on
// virtual time) that open the menu scene against it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fixtures/FindObject.h"
#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/StoredKeys.h"
#include "server/backend/BackendServer.h"

namespace tarrow::test {

class LiveBackend {
 public:
  /// With a clock, the lookup limit runs on it (seconds) instead of the steady clock.
  explicit LiveBackend(backend::BackendSettings settings = defaultSettings(), backend::BackendApi::SteadyClock clock = {});
  ~LiveBackend();
  static backend::BackendSettings defaultSettings();
  backend::BackendStore& store() { return *store_; }
  std::string url() const { return url_; }
  /// Takes the server down (its port stops answering) and brings it back on the same port.
  void stop();
  void restart();
  /// A registered account with the given code, nickname and trophies.
  void addAccount(const std::string& code, const std::string& name, int trophies = 0);

 private:
  std::filesystem::path dir_;
  backend::BackendSettings settings_;
  backend::BackendApi::SteadyClock clock_;
  std::shared_ptr<backend::BackendStore> store_;
  std::unique_ptr<backend::BackendServer> server_;
  int port_ = 0;
  std::string url_;
};

/// One device: its own settings file, so a "restart" is a new Device on the same file.
class Device {
 public:
  Device(LiveBackend& backend, const std::string& name, const std::filesystem::path& settingsFile = {},
         const std::string& appVersion = "1.0");
  App& app() { return *app_; }

  /// Opens "__Loby" and lets the start-up requests finish.
  void openMenu();
  /// Steps frames until the condition holds (false after the game-time limit).
  bool waitFor(const std::function<bool()>& condition, double seconds = 5.0);
  void settle(double seconds = 0.5) { app_->runFor(seconds); }

  GameObject* object(const std::string& path) const;
  bool shown(const std::string& path) const;
  std::string text(const std::string& path) const;
  /// Presses a button; fails the test when it cannot be pressed.
  void click(const std::string& path);
  void type(const std::string& path, const std::string& value);
  /// Presses play, types the nickname and presses create; fails the test when one cannot be done.
  void signUp(const std::string& nickname);
  /// Presses and types as a player would try to; false when the widget takes nothing.
  bool tryClick(const std::string& path);
  /// A prize on screen lies over the menu: waits until it can be collected and collects it.
  void collectPrize();
  bool tryType(const std::string& path, const std::string& value);
  /// Walks the start screen's recovery by e-mail with the code typed in; true when every
  /// step could be taken.
  bool tryRecoveryByEmail(const std::string& email, const std::string& code);
  /// Titles and texts of the pop-ups on screen, as "titulo|msg".
  std::vector<std::string> notices() const;

 private:
  std::unique_ptr<App> app_;
};


/// Settings stored by a device that has accepted the terms before.
void acceptTermsBefore(App& app);

/// A returning player's device (terms accepted, account code stored) with "__Loby" opened
/// against any backend address, such as a scripted one that answers wrongly.
std::unique_ptr<App> openMenuAgainst(const std::string& backendUrl, const std::string& code);

/// A real backend and one device logged in to an account whose balances the test sets.
struct LoggedInMenu : ::testing::Test {
  static constexpr const char* kCode = "A1B2C3";
  LiveBackend backend;
  std::unique_ptr<Device> device;

  /// A logged-in device of an account that holds these balances on the backend.
  Device& loggedIn(backend::ProfileUpload balances) {
    backend.addAccount(kCode, "Bia", balances.trophies.value_or(0));
    backend.store().uploadProfile(kCode, balances);
    device = std::make_unique<Device>(backend, "bia");
    acceptTermsBefore(device->app());
    device->app().settings().setString(keys::cod, kCode);
    device->openMenu();
    EXPECT_EQ(profile().name, "Bia");
    return *device;
  }
  InfoPlayerNetwork& profile() { return device->app().shared<InfoPlayerNetwork>(); }
  backend::Account stored() { return *backend.store().findAccount(kCode); }
  bool noticed(const std::string& entry) {
    for (const auto& n : device->notices())
      if (n == entry) return true;
    return false;
  }
};

}  // namespace tarrow::test
