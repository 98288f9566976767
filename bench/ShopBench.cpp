// Shop costs: opening the catalogue pages of the menu (locks rebuilt from the owned-item
// lists) and granting into a long owned-item list, which rewrites the list well-formed.
#include <benchmark/benchmark.h>

#include "economy/Loja.h"
#include "platform/engine/App.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/ItemList.h"
#include "scenes/LobyScene.h"

namespace tarrow {
namespace {

std::string longList(int entries) {
  std::string list;
  for (int i = 0; i < entries; ++i) list += "_" + std::to_string(i);
  return list;
}

void BM_AppendToOwnedList(benchmark::State& state) {
  const std::string start = longList(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string list = start;
    benchmark::DoNotOptimize(itemlist::append(list, static_cast<int>(state.range(0))));
  }
}
BENCHMARK(BM_AppendToOwnedList)->Arg(16)->Arg(5000);

void BM_OpenShopPages(benchmark::State& state) {
  App app;
  registerLobyScene(app);
  app.scenes().load(kLobySceneName);
  app.step();
  auto& profile = app.shared<InfoPlayerNetwork>();
  profile.skins = profile.acessorios = profile.avatars = profile.emoji = longList(static_cast<int>(state.range(0)));
  Loja* shop = app.find("Canvas")->find("Menu/Loja")->getComponent<Loja>();
  for (auto _ : state) {
    shop->AbrirLoja();
    shop->AbrirLojaEmoji();
    shop->AbrirLojaEfeitos();
  }
}
BENCHMARK(BM_OpenShopPages)->Arg(16)->Arg(5000);

}  // namespace
}  // namespace tarrow
