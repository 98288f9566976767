#pragma once
// `tarrow play --tour DIR`: a walk through every screen a player reaches, driven from a script
// (assets/tour/tour.json) through the widget operations a player's clicks and taps use, on
// the device in the window. Each "screen" step writes DIR/<name>.png and records what the
// screen showed (every drawn widget with its window rectangle and caption, and whether the
// screen's way back was drawn) in DIR/tour.json, which the tour's test reads.
//
// Steps, one object each, run in order; a step may wait ("timeout" seconds, 30 by default;
// "optional": true lets a step that never comes true pass):
//   { "await": "Canvas/Menu" }                 the object is shown (a list: any of them)
//   { "awaitScene": "__Loby" }                 the scene is the active one
//   { "press": "Canvas/Menu/btn_loja" }        a button's click (a toggle's tap)
//   { "type": "Canvas/…/InputName", "text": "$nickname" }
//   { "choose": "Canvas/…/idioma", "index": 1 }
//   { "wait": 1.5 }
//   { "operator": { "exp": 98, "mail": { … } } }   what the local backend's operator does to the
//                                              tour's account (balances, a letter), as `admin` does
//   { "screen": "menu", "back": "Canvas/…/btn_fechar" }   picture and record
// Texts may name "$nickname" (fresh each run) and "$code:<prize>" (a reward code of that prize
// number made on the local backend for the run); a screen named "$shown" takes the name given
// for the object its last "await" found ({ "await": { "Canvas/Canvas_Win": "vitoria", … } }).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarrow {
class App;
namespace render {
class DesktopShell;
}
}  // namespace tarrow

namespace tarrow::app {

struct TourStep {
  nlohmann::json script;  ///< the step as the tour file writes it
};

class Tour {
 public:
  /// The local backend's operator, for the tour's account: `mintCode(prize)` makes a fresh
  /// reward code of that prize number (empty: none can be made); `operate(change)` applies an
  /// "operator" step to the account with that code (empty on success, else why not).
  struct Operator {
    std::function<std::string(int)> mintCode;
    std::function<std::string(const std::string& account, const nlohmann::json& change)> operate;
  };
  Tour(App& app, render::DesktopShell& shell, std::filesystem::path dir, std::vector<TourStep> steps, Operator op);

  /// Reads the script; empty on success, else what is wrong with it.
  static std::string load(const std::filesystem::path& file, std::vector<TourStep>& steps);

  /// Runs after each frame of the window: one look at the current step.
  void afterFrame();
  bool finished() const { return done_ || !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  int screensWritten() const { return static_cast<int>(screens_.size()); }
  /// The "screen" steps of the script: what a whole walk writes.
  int screensInScript() const;

 private:
  bool runStep(const nlohmann::json& step);  ///< true once the step is done
  bool awaitShown(const nlohmann::json& target);
  bool takeScreen(const nlohmann::json& step);
  nlohmann::json describeScreen(const std::string& name, const std::string& back) const;
  std::string expand(const std::string& text);
  void fail(const std::string& why);
  void writeReport();

  App& app_;
  render::DesktopShell& shell_;
  std::filesystem::path dir_;
  std::vector<TourStep> steps_;
  Operator operator_;
  size_t next_ = 0;
  double stepSince_ = -1;
  bool captureAsked_ = false;
  std::string shownName_;  // the name the last "await" found gave
  std::string nickname_;
  nlohmann::json screens_ = nlohmann::json::array();
  bool done_ = false;
  std::string failure_;
};

}  // namespace tarrow::app
