#pragma once
// An animation state machine as the game sees it: float, int and bool parameters, fired
// triggers, the state it was told to play, and the animation set in use. Rules and tests
// read this state; the desktop renderer poses characters from it.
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
  }
  void resetTrigger(const std::string& name) { triggerCounts_.erase(name); }
  /// How many times the trigger has fired (and not been reset).
  int triggerCount(const std::string& name) const { return find(triggerCounts_, name, 0); }
  /// Every trigger fired, in order.
  const std::vector<std::string>& firedTriggers() const { return triggers_; }

  void play(const std::string& state) { state_ = state; }
  const std::string& currentState() const { return state_; }
  /// The set of animations driven by the parameters (a character's run/jump/emote set).
  const std::string& animationSet() const { return set_; }
  void setAnimationSet(std::string set) { set_ = std::move(set); }
  float speed() const { return speed_; }
  void setSpeed(float s) { speed_ = s; }

 private:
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
};

}  // namespace tarrow
