/*
 * Computes the lava's height from the match clock on every frame instead of adding steps, so a
 * slow frame loses no height.
 */
#include "course/moveLava.h"

#include "lobby/ModGame.h"
#include "match/AsteroidsGameManager.h"
#include "platform/engine/App.h"

namespace tarrow {

void moveLava::Awake() {
  if (!sceneConfig) sceneConfig = AsteroidsGameManager::Instance(app());
}

void moveLava::Update() {
  if (!sceneConfig) sceneConfig = AsteroidsGameManager::Instance(app());
  ModGame* mode = sceneConfig ? sceneConfig->modgame : nullptr;
  if (!mode || !mode->Start || transform().position().y > top) return;
  transform().setPosition(Vec3(x, heightAt(mode->Timer), z));
}

float moveLava::heightAt(double clock) const {
  const float t = static_cast<float>(clock);
  // At clock 17 the defaults give 17 / 1.7 = 10; a speedUp of 0.02 adds 2.89.
  return startHeight + t / clockScale + 0.5f * speedUp * t * t;
}

}  // namespace tarrow
