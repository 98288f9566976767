/*
 * Turns the match timer into platform falls. Update scales the clock and, inside a window, calls
 * warn, which marks a platform, keeps it in lastItem and switches the countdown on. When the
 * countdown ends, a delayed desactiveItem hides whatever lastItem holds at that moment.
 */
#include "course/battleRoyale.h"

#include "lobby/ModGame.h"
#include "match/AsteroidsGameManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/engine/Renderer.h"
#include "platform/ui/Text.h"

namespace tarrow {

void battleRoyale::Awake() {
  if (!sceneConfig) sceneConfig = AsteroidsGameManager::Instance(app());
}

void battleRoyale::Update() {
  if (!sceneConfig) sceneConfig = AsteroidsGameManager::Instance(app());
  AsteroidsGameManager* manager = sceneConfig.get();
  ModGame* mode = manager ? manager->modgame : nullptr;
  if (!mode || !mode->Start) return;
  float a = static_cast<float>(mode->Timer) / kClockScale;
  if (a > kLastMoment) return;
  // A Timer of 13.6 gives 13.6 / 1.7 = 8 and opens window 0. warn repeats on each frame of the
  // window, so it must stay repeatable and leave countdown alone.
  for (size_t k = 0; k < kWindows.size(); ++k)
    if (a >= kWindows[k] && a <= kWindows[k] + 1.0f) warn(k);

  if (!active) return;
  countdown -= static_cast<float>(app().deltaTime());
  if (Text* t = countadortxt.get()) {
    t->gameObject().setActive(true);
    t->setText(std::to_string(static_cast<long long>(maths::roundHalfEven(countdown))));
  }
  if (countdown <= 0.0f) {
    active = false;
    // warn never resets the countdown, so it is refilled here for the next platform.
    countdown = kCountdownSeconds;
    if (Text* t = countadortxt.get()) t->gameObject().setActive(false);
    // Fires about 5 + 6 = 11 s after the warning, before the closest next window (8 × 1.7 = 13.6 s
    // on) can replace lastItem.
    invoke("desactiveItem", kFallDelay, [this] { desactiveItem(); });
  }
}

void battleRoyale::warn(size_t k) {
  GameObject* platform = k < basePlataform.size() ? basePlataform[k].get() : nullptr;
  if (!platform) {
    app().log().errorf("the arena has no platform {}", k);
    return;
  }
  if (auto* animator = platform->getComponent<Animator>()) animator->setEnabled(true);
  if (auto* renderer = platform->getComponent<Renderer>()) renderer->material().name = mat_effect;
  lastItem = platform;
  if (GameObject* marker = platform->transform().child(0)) marker->setActive(false);
  if (k + 1 < basePlataform.size())
    if (GameObject* next = basePlataform[k + 1].get())
      if (GameObject* marker = next->transform().child(0)) marker->setActive(true);
  active = true;
}

void battleRoyale::desactiveItem() {
  if (GameObject* o = lastItem.get()) o->setActive(false);
}

}  // namespace tarrow
