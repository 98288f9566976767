/*
 * Sets the lava's height directly from the match clock on each frame instead of adding steps, so a
 * skipped frame causes no drift; a Timer of 17 gives height 10.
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
  if (!mode || !mode->Start || transform().position().y > kTop) return;
  transform().setPosition(Vec3(kX, static_cast<float>(mode->Timer) / kClockScale, kZ));
}

}  // namespace tarrow
