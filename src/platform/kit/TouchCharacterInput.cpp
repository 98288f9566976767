/*
 * Turns the shared TouchInput state into the CharacterActions a character acts on, polling axes
 * and buttons by name on every call.
 */
#include "platform/kit/TouchCharacterInput.h"

#include "platform/engine/App.h"
#include "platform/kit/CharacterBrain.h"
#include "platform/kit/TouchInput.h"

namespace tarrow {

CharacterActions TouchCharacterInput::readActions(const CharacterBrain& brain) {
  const TouchInput& touch = app().shared<TouchInput>();
  CharacterActions actions;
  actions.movement = brain.cameraRelative(Vec2(touch.axis(horizontalAxis), touch.axis(verticalAxis)));
  actions.jump = touch.buttonDown(jumpButton);
  actions.dash = touch.buttonDown(dashButton);
  // An empty name means no jet pack control, so the lookup is skipped.
  actions.jetPack = !jetPackButton.empty() && touch.button(jetPackButton);
  return actions;
}

}  // namespace tarrow
