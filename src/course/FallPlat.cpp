#include "course/FallPlat.h"

#include "platform/engine/App.h"
#include "platform/physics/Collision.h"

namespace tarrow {

void FallPlat::OnCollisionEnter(const Collision& collision) {
  if (!collision.gameObject || collision.gameObject->tag() != "Player") return;
  // One routine per contact point; the first to finish removes the platform, and with it
  // the others.
  for (size_t i = 0; i < collision.contacts.size(); ++i) startRoutine(fall());
}

Routine FallPlat::fall() {
  co_await seconds(fallTime);
  app().destroy(&gameObject());
}

}  // namespace tarrow
