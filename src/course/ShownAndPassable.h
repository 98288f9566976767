#pragma once
// The state a breakable block and a glass panel stream from their owner: whether the renderer
// is shown, then whether the solid box has become a trigger volume players pass through. A
// reader applies both values as received.
#include "platform/engine/Renderer.h"
#include "platform/net/StreamReader.h"
#include "platform/net/StreamWriter.h"
#include "platform/physics/BoxCollider.h"

namespace tarrow::shownAndPassable {

inline void write(net::StreamWriter& stream, const Renderer* mesh, const BoxCollider* box) {
  // What a player meets: a hidden object or a switched-off box is as gone for a device that
  // joins later as for this one (a broken glass panel switches its box off).
  stream.write(mesh && mesh->enabled() && mesh->gameObject().activeSelf());
  stream.write(box && (box->isTrigger() || !box->enabled()));
}

inline void read(net::StreamReader& stream, Renderer* mesh, BoxCollider* box) {
  bool shown = true, passable = false;
  if (!stream.read(shown) || !stream.read(passable)) return;
  if (mesh) mesh->setEnabled(shown);
  if (box) box->setTrigger(passable);
}

}  // namespace tarrow::shownAndPassable
