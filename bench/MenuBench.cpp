// Menu costs: reading the ranking answer, raising a hub event, whether a press reaches a
// button of the whole menu scene (with and without a blocking panel over it), and a whole
// menu start-up (version check, profile load, header) against the real backend on loopback.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "platform/engine/App.h"
#include "profile/BackendAnswers.h"
#include "profile/StoredKeys.h"
#include "scenes/LobyScene.h"
#include "platform/ui/Button.h"
#include "server/backend/BackendServer.h"
#include "ui/CnCCEvents.h"

namespace tarrow {
namespace {

void BM_ParseRanking(benchmark::State& state) {
  // The text is built before the timed loop. Trophies fall from 1000, so with 100 entries the last
  // has 901, and numbers are written as quoted strings.
  std::string body = "[";
  for (int i = 0; i < state.range(0); ++i)
    body += (i ? "," : "") + std::string(R"({"name":"Jogador_)") + std::to_string(i) +
            R"(","trofeus":")" + std::to_string(1000 - i) + R"(","selected_Avatar":"3"})";
  body += "]";
  for (auto _ : state) benchmark::DoNotOptimize(answers::parseRanking(body));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseRanking)->Arg(100);

// The counter gives each delivery a visible effect.
struct Listener : Component {
  int heard = 0;
  void on(const std::string&) { ++heard; }
};

// One raise reaches every subscribed listener, and items are raises times listeners, so the
// reported rate is per delivery, not per raise.
void BM_HubRaise(benchmark::State& state) {
  App app;
  auto* hub = app.createObject("hub")->addComponent<CnCCEvents>();
  for (int i = 0; i < state.range(0); ++i)
    hub->infomananger.subscribe(app.createObject("l")->addComponent<Listener>(), &Listener::on);
  const std::string msg = "Servidor Lotado, aguarde até que haja vagas.";
  for (auto _ : state) hub->infoMananger(msg);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HubRaise)->Arg(8);

void BM_MenuPressReachesButton(benchmark::State& state) {
  Config config = Config::defaults();
  config.set("backend.url", "http://127.0.0.1:1/seg/cod/");  // nothing answers: the scene stays on the start screen
  App app(AppOptions{.config = config});
  for (const char* key : {keys::firsterm, keys::term, keys::terms}) app.settings().setString(key, "true");
  registerLobyScene(app);
  app.scenes().load(kLobySceneName);
  // Lets the loaded scene run its first frames before its objects are looked up.
  app.runFor(0.1);
  GameObject* canvas = nullptr;
  for (GameObject* o : app.world().objects())
    if (o->name() == "Canvas") canvas = o;
  // The lookups depend on these exact object names and paths in the scene; renaming one there
  // breaks this benchmark.
  auto* play = canvas->find("Start/btn_start")->getComponent<Button>();
  // Argument 1 shows the panel and 0 hides it. This is set once and no frame runs afterwards, so
  // the loop times only the query and presses nothing.
  canvas->find("Canal_Manutenção")->setActive(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(play->canOperate());
  state.SetLabel(state.range(0) ? "under a notice panel" : "no panel shown");
}
BENCHMARK(BM_MenuPressReachesButton)->Arg(0)->Arg(1);

// The server and the account are shared by all iterations, while each iteration builds a new App.
// Its construction, scene load and teardown are therefore part of the time.
void BM_MenuStartUpToLoggedIn(benchmark::State& state) {
  std::random_device seed;
  // The random suffix gives each run its own folder and so an empty database.
  auto dir = std::filesystem::temp_directory_path() / ("tarrow-menubench-" + std::to_string(seed()));
  std::filesystem::create_directories(dir);
  auto opened = backend::BackendStore::open("sqlite:" + (dir / "backend.db").string(), 4);
  backend::BackendSettings settings;
  settings.threads = 4;
  backend::BackendServer server(opened.store, settings);
  server.start("127.0.0.1", 0);
  // Must come before the loop, because every App below logs in with this same code from its
  // settings.
  opened.store->createAccount("A1B2C3", "Bench");
  Config config = Config::defaults();
  // Port 0 lets the system choose a free port, so the address can only be read once the server has
  // started.
  config.set("backend.url", server.baseUrl());
  for (auto _ : state) {
    App app(AppOptions{.config = config});
    for (const char* key : {keys::firsterm, keys::term, keys::terms}) app.settings().setString(key, "true");
    app.settings().setString(keys::cod, "A1B2C3");
    registerLobyScene(app);
    app.scenes().load(kLobySceneName);
    GameObject* menu = nullptr;
    for (GameObject* o : app.world().objects())
      if (o->name() == "Canvas") menu = o->find("Menu");
    // The Menu object becoming active is taken as the sign of a finished login; after 5 seconds
    // the iteration is reported as an error.
    bool in = app.runUntil([&] { return menu->activeSelf(); }, 5.0);
    if (!in) state.SkipWithError("not logged in");
  }
  // The server stops first because its database file lies in the folder removed next.
  server.stop();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MenuStartUpToLoggedIn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarrow
