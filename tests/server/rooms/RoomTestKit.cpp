/*
 * Implements the recorder and the networked components that tests put on their simulated devices.
 * After registerKit an App can create the prefabs and load the scenes. Owners then write state to
 * streams and send calls, while copies read the streams and note the calls they receive. Tests
 * compare the recorded lines and fields across devices.
 */
#include "RoomTestKit.h"

#include <algorithm>

#include <fmt/format.h>

namespace tarrow::rooms::test {

bool Recorder::has(const std::string& line) const { return count(line) > 0; }
// Matches whole lines, so "playerLeft 2" does not count "playerLeft 2 inactive".
size_t Recorder::count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }

void Recorder::onRoomListUpdated(const std::vector<net::RoomListing>& changes) {
  // Appends every update, so this is a history and not the current list: a room reported twice
  // appears twice.
  roomListChanges.insert(roomListChanges.end(), changes.begin(), changes.end());
  lines.push_back("roomList");
}
void Recorder::onCreateRoomFailed(net::FailureCode code, const std::string&) {
  lines.push_back(fmt::format("createFailed {}", static_cast<int>(code)));
}
void Recorder::onJoinRoomFailed(net::FailureCode code, const std::string&) {
  lines.push_back(fmt::format("joinFailed {}", static_cast<int>(code)));
}
void Recorder::onJoinRandomFailed(net::FailureCode code, const std::string&) {
  lines.push_back(fmt::format("randomFailed {}", static_cast<int>(code)));
}
void Recorder::onPlayerEntered(const net::Player& p) { lines.push_back(fmt::format("playerEntered {}", p.actorNumber)); }
void Recorder::onPlayerLeft(const net::Player& p) {
  lines.push_back(fmt::format("playerLeft {}{}", p.actorNumber, p.isInactive ? " inactive" : ""));
}
void Recorder::onMasterSwitched(const net::Player& p) { lines.push_back(fmt::format("masterSwitched {}", p.actorNumber)); }
void Recorder::onRoomPropertiesChanged(const net::PropertyMap& changes) {
  // Writes one line per changed key without its value; an empty change leaves no line.
  for (auto& [key, value] : changes) lines.push_back("roomProps " + key);
}
void Recorder::onPlayerPropertiesChanged(const net::Player& p, const net::PropertyMap& changes) {
  for (auto& [key, value] : changes) lines.push_back(fmt::format("playerProps {} {}", p.actorNumber, key));
}

void Runner::Awake() {
  view()->onCall("Hit", net::CallSender::Owner, [this](int32_t power, Vec3 at, std::string word) {
    calls.push_back(fmt::format("Hit {} ({}, {}, {}) {} from {}", power, at.x, at.y, at.z, word, view()->currentCall().sender));
    // Filled by "Hit" alone, so its indexes differ from those in calls once a "Ping" is recorded.
    hitsFromMaster.push_back(view()->sentByMaster());
  });
  view()->onCall("Ping", net::CallSender::Owner, this, &Runner::ping);
}

// Values carry no names here, so the order and types must match onDeserialize exactly. A field
// added to one must be added at the same place in the other.
void Runner::onSerialize(net::StreamWriter& s) {
  if (silent) return;
  s.write(state.small);
  s.write(state.number);
  s.write(state.single);
  s.write(state.wide);
  s.write(state.flag);
  s.write(state.byte);
  s.write(state.text);
  s.write(state.maybe);
  s.write(state.position);
  s.write(state.rotation);
  s.write(state.names);
}

void Runner::onDeserialize(net::StreamReader& s, const net::StreamInfo& info) {
  s.read(state.small);
  s.read(state.number);
  s.read(state.single);
  s.read(state.wide);
  s.read(state.flag);
  s.read(state.byte);
  s.read(state.text);
  s.read(state.maybe);
  s.read(state.position);
  s.read(state.rotation);
  s.read(state.names);
  // Counted after all the reads, together with the sender and time of the update that filled the
  // state.
  ++updatesRead;
  lastSentServerTime = info.sentServerTime;
  lastSender = info.sender;
}

void Announcer::Awake() {
  auto* view = getComponent<net::NetworkView>();
  // Registered before the first announcement, so that a "Hello" arriving because of it finds its
  // handler.
  view->onCall("Hello", net::CallSender::Owner, [this](std::string hook) { heard.push_back(hook); });
  announce("Awake");
}

void Announcer::announce(const char* hook) {
  auto* view = getComponent<net::NetworkView>();
  // The creation hooks run on copies as well; without this check each device would announce the
  // same object again.
  if (view->isMine()) view->call("Hello", net::CallTarget::AllBuffered, std::string(hook));
}

void MatchClock::Update() {
  auto* view = getComponent<net::NetworkView>();
  // Just the owner advances the clock; elsewhere the value comes from the stream, and adding time
  // there would compete with it.
  if (view && view->isMine()) clock += app().deltaTime();
}

void registerKit(App& app) {
  app.prefabs().add("Runner", [](App& a) {
    GameObject* o = a.createObject("Runner");
    o->setTag("Player");
    // The view comes before Runner, whose Awake looks it up to register its calls.
    o->addComponent<net::NetworkView>();
    o->addComponent<Runner>();
    return o;
  });
  app.prefabs().add("Announcer", [](App& a) {
    GameObject* o = a.createObject("Announcer");
    o->addComponent<net::NetworkView>();
    o->addComponent<Announcer>();
    return o;
  });
  app.scenes().add("Menu", [](App& a) { a.createObject("MenuRoot"); });
  app.scenes().add("Course", [](App& a) {
    GameObject* manager = a.createObject("Manager");
    // The fixed ID gives this object the same view on every device that loads the scene, with no
    // instantiate message.
    manager->addComponent<net::NetworkView>()->setSceneViewId(1);
    manager->addComponent<MatchClock>();
  });
}

std::vector<Runner*> runners(App& app) { return app.findObjectsOfType<Runner>(); }

}  // namespace tarrow::rooms::test
