#pragma once
// A component that writes every hook it receives into a shared journal ("A.Awake").
#include <string>
#include <vector>

#include "platform/engine/App.h"

namespace tarrow::test {

using Journal = std::vector<std::string>;

class Recorder : public Component {
 public:
  Recorder(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

  void Awake() override { note("Awake"); }
  void OnEnable() override { note("OnEnable"); }
  void Start() override { note("Start"); }
  void FixedUpdate() override { note("FixedUpdate"); }
  void Update() override { note("Update"); }
  void LateUpdate() override { note("LateUpdate"); }
  void OnDisable() override { note("OnDisable"); }
  void OnDestroy() override { note("OnDestroy"); }

  void note(const std::string& what) { journal_.push_back(label_ + "." + what); }

 private:
  Journal& journal_;
  std::string label_;
};

/// Journal entries that start with the label, in order.
inline Journal only(const Journal& j, const std::string& prefix) {
  Journal out;
  for (auto& e : j)
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

/// The journal without per-frame entries, to read lifecycle transitions.
inline Journal transitions(const Journal& j) {
  Journal out;
  for (auto& e : j)
    if (e.find("Update") == std::string::npos) out.push_back(e);
  return out;
}

}  // namespace tarrow::test
