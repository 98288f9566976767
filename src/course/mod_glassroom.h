#pragma once
// The glass bridge: pairs of panels of which one is fake. The master draws the pattern, one
// digit per pair joined by "@" ("0@1@1@0@1"), and streams it; every device applies the first
// pattern it has once and keeps it for the match. Digit 1 makes child 0 of the pair the fake
// panel, any other digit child 1.
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/net/NetworkObserver.h"
#include "platform/net/RoomBehaviour.h"

namespace tarrow {

namespace net {
class NetworkView;
}

class mod_glassroom : public net::RoomBehaviour, public net::NetworkObserver {
 public:
  std::vector<Ref<GameObject>> group_glass;  ///< pairs in bridge order; children 0 and 1 are the panels
  Ref<net::NetworkView> pv;
  std::string num_sort;                      ///< the pattern, "" until drawn or received
  bool active = false;                       ///< the pattern is applied here
  std::vector<std::string> num;              ///< the pattern split at "@"

  /// Draws one digit per pair (master) and applies the pattern.
  void buildPattern();
  /// Marks the fake panel of every pair from `num_sort`, once.
  void applyPattern();
  /// The panel of pair `i` that holds (nullptr before the pattern is applied).
  GameObject* realPanel(size_t i) const;

  void onSerialize(net::StreamWriter& stream) override;
  void onDeserialize(net::StreamReader& stream, const net::StreamInfo& info) override;
  void onMasterSwitched(const net::Player& newMaster) override;

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace tarrow
