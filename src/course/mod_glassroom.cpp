/*
 * Decides which panel of each glass pair is fake. The master fills num_sort in buildPattern and
 * other devices fill it in onDeserialize; both routes end in applyPattern, which marks the panels
 * and sets active so that a later pattern changes none of them.
 */
#include "course/mod_glassroom.h"

#include "course/desactive_enterTrigger.h"
#include "platform/engine/App.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"

namespace tarrow {

namespace {
// Keeps empty pieces: "0@1" gives "0" and "1", "@1" gives "" and "1", and an empty text gives one
// empty piece.
std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// Gives nullptr for an absent pair, child or component, so callers need a single check.
desactive_enterTrigger* panelOf(GameObject* pair, size_t child) {
  GameObject* o = pair ? pair->transform().child(child) : nullptr;
  return o ? o->getComponent<desactive_enterTrigger>() : nullptr;
}
}  // namespace

void mod_glassroom::Awake() {
  if (!pv) pv = getComponent<net::NetworkView>();
}

void mod_glassroom::Start() {
  if (room().isMasterClient()) buildPattern();
}

void mod_glassroom::buildPattern() {
  for (size_t i = 0; i < group_glass.size(); ++i) {
    // The upper bound is exclusive, so the digit is 0 or 1.
    int digit = app().random().range(0, 2);
    if (!num_sort.empty()) num_sort += "@";
    num_sort += std::to_string(digit);
  }
  applyPattern();
}

void mod_glassroom::applyPattern() {
  if (active || num_sort.empty()) return;
  num = splitAt(num_sort, '@');
  // A pattern made from an absent value starts with an empty element.
  size_t first = !num.empty() && num.front().empty() ? 1 : 0;
  // With "@0@1", first is 1, so pair 0 reads "0" and its child 1 becomes the fake. The loop stops
  // at the shorter of pairs and digits.
  for (size_t i = 0; i < group_glass.size() && first + i < num.size(); ++i) {
    bool firstIsFake = num[first + i] == "1";
    if (auto* p = panelOf(group_glass[i].get(), firstIsFake ? 0 : 1)) p->desactive = true;
  }
  active = true;
  app().log().info("enviei desactive glass");
}

GameObject* mod_glassroom::realPanel(size_t i) const {
  // Before the pattern is applied no panel is marked, and child 0 would wrongly pass as the real
  // one.
  if (!active || i >= group_glass.size() || !group_glass[i]) return nullptr;
  for (size_t child = 0; child < 2; ++child)
    if (auto* p = panelOf(group_glass[i].get(), child); p && !p->desactive) return &p->gameObject();
  return nullptr;
}

void mod_glassroom::onSerialize(net::StreamWriter& stream) { stream.write(num_sort); }

void mod_glassroom::onDeserialize(net::StreamReader& stream, const net::StreamInfo&) {
  std::string received;
  if (!stream.read(received)) return;
  num_sort = received;
  applyPattern();
}

void mod_glassroom::onMasterSwitched(const net::Player& newMaster) {
  // A new master draws only when no pattern was applied here; otherwise the bridge keeps the one
  // in use.
  if (newMaster.actorNumber == room().localActor() && !active) buildPattern();
}

}  // namespace tarrow
