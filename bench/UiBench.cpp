// Cost of finding the widget under a pointer on a canvas of N widgets (nested panels of
// buttons), and of one language switch over N labels.
#include <benchmark/benchmark.h>

#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/language.h"

namespace {

using namespace tarrow;

/// Panels of ten buttons each, three levels deep, spread over a 1920×1080 canvas.
void populateCanvas(App& app, int widgets) {
  auto b = app.batch();
  GameObject* canvas = app.createObject("Canvas");
  canvas->addComponent<Canvas>()->setReferenceResolution({1920.0f, 1080.0f});
  GameObject* panel = nullptr;
  for (int i = 0; i < widgets; ++i) {
    if (i % 10 == 0) {
      panel = app.createObject("panel", canvas);
      auto* rt = panel->addComponent<RectTransform>();
      rt->setAnchors({0, 0}, {1, 1});
      rt->setSizeDelta({-20.0f, -20.0f});
      panel = app.createObject("row", panel);
      panel->addComponent<RectTransform>()->setSizeDelta({1800.0f, 1000.0f});
    }
    GameObject* o = app.createObject("btn", panel);
    auto* rt = o->addComponent<RectTransform>();
    rt->setAnchoredPosition({static_cast<float>((i * 37) % 1700) - 850.0f, static_cast<float>((i * 53) % 900) - 450.0f});
    rt->setSizeDelta({80.0f, 40.0f});
    o->addComponent<Image>();
    o->addComponent<Button>();
  }
}

void BM_RaycastUnderPointer(benchmark::State& state) {
  App app;
  populateCanvas(app, static_cast<int>(state.range(0)));
  app.step();
  auto& events = app.shared<EventSystem>();
  int hits = 0;
  float x = 0.0f;
  for (auto _ : state) {
    x = x > 1900.0f ? 0.0f : x + 7.0f;
    hits += events.raycast({x, 540.0f}) != nullptr;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastUnderPointer)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_LanguageSwitch(benchmark::State& state) {
  App app;
  app.log().setCapacity(1000);  // the switch logs every comparison; keep the tail only
  {
    auto b = app.batch();
    for (int i = 0; i < state.range(0); ++i)
      app.createObject("label")->addComponent<Text>(i % 3 == 0 ? "jogar" : "Buscando Jogadores...");
  }
  auto* words = app.createObject("language")->addComponent<language>();
  app.step();
  int to = 1;
  for (auto _ : state) {
    words->SetLanguage(to);
    to = 1 - to;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LanguageSwitch)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
