// Cost of the client's web path: loopback round trips through the web client (one frame each
// on virtual time, N requests in flight together), and the per-answer work the game does on
// its main thread (filling a profile-sized record from JSON, deciphering a value).
#include <benchmark/benchmark.h>

#include <string>

#include "fixtures/TestHttpServer.h"
#include "platform/crypto/ValueCipher.h"
#include "platform/engine/App.h"
#include "platform/web/JsonRecord.h"
#include "platform/web/WebClient.h"

namespace {

using namespace tarrow;

const char* kProfile =
    R"({"name":"Jogador","level":12,"exp":40,"ativo":"","trofeus":57,"avatars":"_1_4","efeito":"_",)"
    R"("acessorios":"_3_12","skins":"_2_7_9","money":15200,"cash":80,"status":"vip","verificado":"sim",)"
    R"("guilda":"Os Rapidos","emots":"_0_5","cardroom":2})";

struct Profile {
  std::string name, ativo, avatars, efeito, acessorios, skins, status, verificado, guilda, emots;
  int level = 0, exp = 0, trofeus = 0, money = 0, cash = 0, cardroom = 0;
  template <class V>
  void fields(V& v) {
    v("name", name); v("level", level); v("exp", exp); v("ativo", ativo); v("trofeus", trofeus);
    v("avatars", avatars); v("efeito", efeito); v("acessorios", acessorios); v("skins", skins);
    v("money", money); v("cash", cash); v("status", status); v("verificado", verificado);
    v("guilda", guilda); v("emots", emots); v("cardroom", cardroom);
  }
};

/// A loopback server answering every POST with a profile, as the backend's user.php does.
class LoopbackServer {
 public:
  LoopbackServer() {
    auto& http = server_.routes();
    http.new_task_queue = [] { return new httplib::ThreadPool(96); };
    http.set_tcp_nodelay(true);
    http.Post("/seg/cod/user.php", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kProfile, "application/json");
    });
    server_.start();
  }
  std::string url() const { return server_.url("/seg/cod/user.php"); }

 private:
  test::TestHttpServer server_;
};

void BM_ProfileLoadRoundTrips(benchmark::State& state) {
  LoopbackServer server;
  App app;
  auto& web = app.shared<WebClient>();
  const int concurrent = static_cast<int>(state.range(0));
  std::vector<Completion<WebResponse>> pending;
  auto round = [&] {
    pending.clear();
    for (int i = 0; i < concurrent; ++i) pending.push_back(web.postMultipart(server.url(), {{"cod", "AB12CD"}}));
    app.step();  // virtual time: every answer is in after this frame
    int failed = 0;
    for (auto& c : pending) failed += !c.done() || !c.value().ok;
    return failed;
  };
  // Open the connections first: the test server's short listen backlog resets a burst of new ones.
  for (int i = 0; i < 3 && round() > 0; ++i) {}
  int failed = 0;
  for (auto _ : state) failed += round();
  state.counters["failed"] = failed;
  state.SetItemsProcessed(state.iterations() * concurrent);
}
BENCHMARK(BM_ProfileLoadRoundTrips)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FillProfileFromJson(benchmark::State& state) {
  for (auto _ : state) {
    Profile p;
    benchmark::DoNotOptimize(fromJson(kProfile, p));
    benchmark::DoNotOptimize(p.money);
  }
}
BENCHMARK(BM_FillProfileFromJson);

void BM_DecipherValue(benchmark::State& state) {
  ValueCipher cipher("0123456789ABCDEF0123456789ABCDEF", "1234567890123456");
  for (auto _ : state) benchmark::DoNotOptimize(cipher.decrypt("6w62X6aNicwLhHMjSRPc3w=="));
}
BENCHMARK(BM_DecipherValue);

}  // namespace
