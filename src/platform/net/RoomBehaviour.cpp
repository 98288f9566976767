/*
 * Registers the component for the shared RoomClient's callbacks on enable and takes it off again
 * on disable.
 */
#include "platform/net/RoomBehaviour.h"

#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"

namespace tarrow::net {

void RoomBehaviour::OnEnable() { room().addCallbacks(this); }
void RoomBehaviour::OnDisable() { room().removeCallbacks(this); }
RoomClient& RoomBehaviour::room() const { return app().shared<RoomClient>(); }

}  // namespace tarrow::net
