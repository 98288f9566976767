/*
 * Runs a timed counter beside a background scene load and joins the two through liberado, which
 * Update sets and loadScene reads.
 */
#include "profile/loadlevelIntern.h"

#include "platform/engine/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tarrow {

void loadlevelIntern::Start() {
  if (info && !textos.empty()) info->setText(textos[app().random().range(0, static_cast<int>(textos.size()))]);
  startRoutine(counter());
  invoke("load", kLoadDelay, [this] { startRoutine(loadScene()); });
}

void loadlevelIntern::Update() {
  if (i < 100.0f) {
    if (load) load->setFillAmount(i / 100.0f);
  } else {
    liberado = true;
  }
}

Routine loadlevelIntern::counter() {
  while (true) {
    co_await seconds(kStep);
    i += 1.0f;
    // The text stops at "99%" while i keeps rising; loadScene writes "100%" once the scene may
    // enter. A hundred steps of 0.06 s take about six seconds.
    if (i <= 99.0f && Texto) Texto->setText(std::to_string(static_cast<int>(i)) + "%");
  }
}

Routine loadlevelIntern::loadScene() {
  auto progress = app().scenes().loadAsync(scene);
  if (!progress) co_return;
  progress->allowSceneActivation = false;
  while (!progress->isDone()) {
    // Both conditions are needed: a fast load waits for the counter, and a full counter waits for
    // the load.
    if (progress->progress() >= 0.9f && liberado) {
      if (Texto) Texto->setText("100%");
      progress->allowSceneActivation = true;
    }
    co_await nextFrame();
  }
}

}  // namespace tarrow
