/*
 * Walks the game's screens from a script, one look per window frame. afterFrame hands the current
 * step to runStep, which answers true once the step is done; false means look again next frame,
 * until the step's time runs out. A picture takes two frames, and describeScreen then records the
 * widgets that were drawn with it. The walk ends after the last step or at the first failure, and
 * both ends write the collected records through writeReport.
 */
#include "app/Tour.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "app/BotWidgets.h"
#include "platform/engine/App.h"
#include "platform/render/DesktopShell.h"
#include "platform/engine/Renderer.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "profile/StoredKeys.h"

namespace tarrow::app {

namespace {

constexpr double kDefaultTimeout = 30.0;  // seconds a step may wait for what it needs

std::string pathOf(const GameObject& o) {
  std::string path = o.name();
  for (const GameObject* p = o.transform().parent(); p; p = p->transform().parent()) path = p->name() + "/" + path;
  return path;
}

// The first match wins, so the general Selectable is tried after the four named controls, and
// "graphic" is what remains.
const char* kindOf(const Component* c) {
  if (dynamic_cast<const Button*>(c)) return "button";
  if (dynamic_cast<const Toggle*>(c)) return "toggle";
  if (dynamic_cast<const InputField*>(c)) return "input";
  if (dynamic_cast<const Dropdown*>(c)) return "dropdown";
  if (dynamic_cast<const Selectable*>(c)) return "control";
  if (dynamic_cast<const Text*>(c)) return "text";
  if (dynamic_cast<const Image*>(c)) return "image";
  return "graphic";
}

/// What the widget shows in words: a text's words, a button's label, a picture's sprite.
std::string captionOf(const Component* c) {
  if (auto* t = dynamic_cast<const Text*>(c)) return t->plainText();
  if (auto* i = dynamic_cast<const Image*>(c)) return i->sprite();
  if (dynamic_cast<const Button*>(c) || dynamic_cast<const Toggle*>(c)) {
    auto* label = c->gameObject().getComponentInChildren<Text>();
    return label ? label->plainText() : std::string();
  }
  return {};
}

/// How the widget is drawn: "placed" by a rectangle on a canvas, "world" over a 3-D object (a
/// nameplate), or "panel": flowed into a fallback panel that lists object names.
const char* layerOf(const GameObject& o) {
  // The walk goes from the object up to the root, and the nearest RectTransform or Canvas decides.
  // `world` therefore counts only when neither is found: a text under a Renderer is "world" with
  // no canvas above it, but "panel" when a bare Canvas is.
  bool world = false;
  for (const GameObject* p = &o; p; p = p->transform().parent()) {
    if (p->getComponent<RectTransform>()) return "placed";
    if (p->getComponent<Canvas>()) return "panel";
    world = world || p->getComponent<Renderer>() || p->getComponent<Collider>();
  }
  return world ? "world" : "panel";
}

}  // namespace

// The remainder is 0 to 89999, so the number always has five digits: a draw of 123456 leaves 33456
// and gives Turista43456.
Tour::Tour(App& app, render::DesktopShell& shell, std::filesystem::path dir, std::vector<TourStep> steps, Operator op)
    : app_(app), shell_(shell), dir_(std::move(dir)), steps_(std::move(steps)), operator_(std::move(op)) {
  // A nickname of its own each run: the local backend keeps the accounts of earlier tours.
  nickname_ = fmt::format("Turista{}", std::random_device{}() % 90000 + 10000);
}

// Exceptions are off in the parser, so malformed JSON comes back as a discarded value. Steps are
// checked for a known action key only, not for the type of its value. They are appended as they
// are read, so after an error `steps` holds those before the bad one, whose index counts from 0.
std::string Tour::load(const std::filesystem::path& file, std::vector<TourStep>& steps) {
  std::ifstream in(file);
  if (!in) return "cannot read " + file.string();
  nlohmann::json script = nlohmann::json::parse(in, nullptr, false);
  if (script.is_discarded() || !script.contains("steps") || !script["steps"].is_array())
    return file.string() + ": not a tour script (an object with a \"steps\" list)";
  static const char* kKinds[] = {"await", "awaitScene", "press", "type", "choose", "wait", "screen", "operator"};
  size_t index = 0;
  for (const auto& step : script["steps"]) {
    bool known = step.is_object() && std::any_of(std::begin(kKinds), std::end(kKinds),
                                                 [&](const char* k) { return step.contains(k); });
    if (!known) return fmt::format("{}: step {} names no known action", file.string(), index);
    steps.push_back({step});
    ++index;
  }
  return {};
}

int Tour::screensInScript() const {
  return static_cast<int>(std::count_if(steps_.begin(), steps_.end(), [](const TourStep& s) { return s.script.contains("screen"); }));
}

// Setting failure_ makes finished() true, so no later frame runs a step; the report has to be
// written here. next_ must still point at the failing step, which the message quotes.
void Tour::fail(const std::string& why) {
  failure_ = fmt::format("tour step {} ({}): {}", next_, next_ < steps_.size() ? steps_[next_].script.dump() : "", why);
  writeReport();
}

void Tour::afterFrame() {
  if (finished()) return;
  if (next_ >= steps_.size()) {
    done_ = true;
    writeReport();
    return;
  }
  const nlohmann::json& step = steps_[next_].script;
  // Negative means the step has not been looked at yet, so its clock starts now and not when the
  // walk began. Each place that advances next_ must reset it.
  if (stepSince_ < 0) stepSince_ = app_.time();
  if (runStep(step)) {
    ++next_;
    stepSince_ = -1;
    return;
  }
  // runStep may have failed the tour itself. Going on would let the timeout replace that reason,
  // or let an optional step skip past it.
  if (!failure_.empty()) return;
  double timeout = step.value("timeout", kDefaultTimeout);
  if (app_.time() - stepSince_ <= timeout) return;
  if (step.value("optional", false)) {
    ++next_;
    stepSince_ = -1;
    return;
  }
  fail(fmt::format("not done after {:.0f} s (scene \"{}\")", timeout, app_.scenes().activeName()));
}

// Only a whole text is replaced; "$nickname" inside a longer one is typed as it stands. "$code:"
// is six characters, so "$code:12" asks for prize 12.
std::string Tour::expand(const std::string& text) {
  if (text == "$nickname") return nickname_;
  if (text.rfind("$code:", 0) == 0)
    return operator_.mintCode ? operator_.mintCode(std::stoi(text.substr(6))) : std::string();
  return text;
}

bool Tour::awaitShown(const nlohmann::json& target) {
  auto shown = [&](const std::string& path) {
    GameObject* o = shownAt(app_, path);
    return o && o->activeInHierarchy();
  };
  if (target.is_string()) return shown(target.get<std::string>());
  if (target.is_array()) {
    for (const auto& path : target)
      if (shown(path.get<std::string>())) return true;
    return false;
  }
  // The default JSON object keeps its keys sorted, so if several paths are shown the first in key
  // order wins, not the first in the script. The name stays until another named await replaces it.
  for (const auto& [path, name] : target.items())
    if (shown(path)) {
      shownName_ = name.get<std::string>();
      return true;
    }
  return false;
}

bool Tour::runStep(const nlohmann::json& step) {
  if (step.contains("await")) return awaitShown(step["await"]);
  if (step.contains("awaitScene")) return app_.scenes().activeName() == step["awaitScene"].get<std::string>();
  // This shares its clock with the timeout, so a wait of 45 needs a "timeout" above 45, or the
  // step fails after the default 30 seconds.
  if (step.contains("wait")) return app_.time() - stepSince_ >= step["wait"].get<double>();
  if (step.contains("screen")) return takeScreen(step);
  if (step.contains("operator")) {
    // A missing account fails at once instead of waiting, so the script must place this step after
    // the account exists.
    std::string account = app_.settings().getString(keys::cod);
    std::string error = account.empty() ? "the tour's device has no account yet"
                        : operator_.operate ? operator_.operate(account, step["operator"])
                                            : "no operator for this backend";
    if (!error.empty()) fail(error);
    return error.empty();
  }
  if (step.contains("press")) {
    std::string path = step["press"].get<std::string>();
    if (auto* b = widgetAt<Button>(app_, path)) return b->click();
    if (auto* t = widgetAt<Toggle>(app_, path)) return t->tap();
    return false;  // not there yet
  }
  if (step.contains("type")) {
    auto* field = widgetAt<InputField>(app_, step["type"].get<std::string>());
    // Checked before expand(), which would otherwise make a new reward code on every frame spent
    // waiting for the field.
    if (!field) return false;
    std::string text = expand(step.value("text", ""));
    if (text.empty()) {
      fail("nothing to type (no reward code could be made?)");
      return false;
    }
    return field->type(text);
  }
  if (step.contains("choose")) {
    auto* list = widgetAt<Dropdown>(app_, step["choose"].get<std::string>());
    return list && list->choose(step.value("index", 0));
  }
  return false;
}

bool Tour::takeScreen(const nlohmann::json& step) {
  // Asked in one frame, drawn and read back in the next.
  if (!captureAsked_) {
    shell_.captureNextFrame();
    captureAsked_ = true;
    return false;
  }
  // Cleared before anything can fail or return, so the next "screen" step asks for a picture of
  // its own instead of reading this one again.
  captureAsked_ = false;
  std::string name = step["screen"].get<std::string>();
  if (name == "$shown") name = shownName_;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (std::string error = render::writePng(shell_.lastCapture(), dir_ / (name + ".png")); !error.empty()) {
    fail(error);
    return false;
  }
  screens_.push_back(describeScreen(name, step.value("back", "")));
  app_.log().infof("tour: {} ({} screens)", name, screens_.size());
  return true;
}

nlohmann::json Tour::describeScreen(const std::string& name, const std::string& back) const {
  const render::WidgetPainter& painter = shell_.painter();
  Vec2 window = shell_.window().windowSize();
  nlohmann::json widgets = nlohmann::json::array();
  bool backDrawn = false;
  for (GameObject* o : app_.world().objects()) {
    if (o->isDestroyed() || !o->activeInHierarchy()) continue;
    for (auto& owned : o->components()) {
      Component* c = owned.get();
      if (c->isDestroyed() || !(dynamic_cast<Graphic*>(c) || dynamic_cast<Selectable*>(c))) continue;
      auto rect = painter.drawnRect(c);
      if (!rect) continue;
      auto* control = dynamic_cast<Selectable*>(c);
      std::string path = pathOf(*o);
      // The way back counts only if a control is drawn at that path; a plain picture there does
      // not. Whether it can be operated is left to "interactive".
      if (!back.empty() && path == back && control) backDrawn = true;
      widgets.push_back({{"path", path},
                         {"kind", kindOf(c)},
                         {"caption", captionOf(c)},
                         {"interactive", control && control->canOperate()},
                         {"layer", layerOf(*o)},
                         {"rect", {rect->min.x, rect->min.y, rect->max.x, rect->max.y}}});
    }
  }
  return {{"name", name},
          {"scene", app_.scenes().activeName()},
          {"window", {window.x, window.y}},
          {"back", back},
          {"backDrawn", backDrawn},
          {"widgets", widgets}};
}

// An empty "failure" marks a walk that reached its end. A walk stopped from outside gets no
// report, since neither end was reached.
void Tour::writeReport() {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  std::ofstream out(dir_ / "tour.json");
  out << nlohmann::json{{"screens", screens_}, {"failure", failure_}}.dump(1) << "\n";
}

}  // namespace tarrow::app
