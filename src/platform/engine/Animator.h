#pragma once
// An animation state machine as the game sees it: float, int and bool parameters, fired
// triggers, the state it was told to play, and the animation set in use. Rules and tests
// read this state; the desktop renderer poses characters from it.
//
// Clip events stand in for the events authored on animation clips: a call registered at a
// time into a clip runs that long (divided by the speed) after the clip starts, that is
// after the trigger of the clip's name fires or play() starts the state of that name.
// Starting the clip again restarts its events; a disabled animator runs none.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace tarrow {

class Animator : public Component {
 public:
  void setFloat(const std::string& name, float v) { floats_[name] = v; }
  void setInteger(const std::string& name, int v) { ints_[name] = v; }
  void setBool(const std::string& name, bool v) { bools_[name] = v; }
  float getFloat(const std::string& name) const { return find(floats_, name, 0.0f); }
  int getInteger(const std::string& name) const { return find(ints_, name, 0); }
  bool getBool(const std::string& name) const { return find(bools_, name, false); }

  void setTrigger(const std::string& name) {
    triggers_.push_back(name);
    ++triggerCounts_[name];
    startClip(name);
  }
  void resetTrigger(const std::string& name) { triggerCounts_.erase(name); }
  /// How many times the trigger has fired (and not been reset).
  int triggerCount(const std::string& name) const { return find(triggerCounts_, name, 0); }
  /// Every trigger fired, in order.
  const std::vector<std::string>& firedTriggers() const { return triggers_; }

  void play(const std::string& state) {
    state_ = state;
    startClip(state);
  }
  void addClipEvent(const std::string& clip, double atSeconds, std::function<void()> fn) {
    clipEvents_.emplace(clip, ClipEvent{atSeconds, std::move(fn)});
  }
  const std::string& currentState() const { return state_; }
  /// The set of animations driven by the parameters (a character's run/jump/emote set).
  const std::string& animationSet() const { return set_; }
  void setAnimationSet(std::string set) { set_ = std::move(set); }
  float speed() const { return speed_; }
  void setSpeed(float s) { speed_ = s; }

 private:
  struct ClipEvent {
    double at;
    std::function<void()> fn;
  };
  void startClip(const std::string& clip);

  template <class M, class V>
  static V find(const M& m, const std::string& k, V fallback) {
    auto it = m.find(k);
    return it == m.end() ? fallback : it->second;
  }
  std::map<std::string, float> floats_;
  std::map<std::string, int> ints_;
  std::map<std::string, bool> bools_;
  std::map<std::string, int> triggerCounts_;
  std::vector<std::string> triggers_;
  std::string state_;
  std::string set_;
  float speed_ = 1.0f;
  std::multimap<std::string, ClipEvent> clipEvents_;
};

}  // namespace tarrow
