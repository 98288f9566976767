/*
 * Turns JSON documents into live objects: scenes, included files and prefab templates, and also
 * feeds the named entries of other asset files to their readers. A load works on a SceneFileBuild,
 * which holds the objects made, their paths, the first error and the references still to be wired.
 * buildDocument() registers prefabs and builds objects in list order while FieldReader checks and
 * copies fields; resolveReferences() connects names to objects once the tree exists. Failure
 * travels as the build's error text, which the loops test to stop early, and a failed scene has
 * its roots destroyed before the error is returned.
 */
#include "platform/engine/SceneFile.h"

#include <algorithm>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/engine/Animator.h"
#include "platform/engine/App.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/MaterialPalette.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Sky.h"
#include "platform/engine/TextFile.h"
#include "platform/net/CountdownTimer.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/Palette.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace tarrow {

using nlohmann::json;

/// One load in progress: the objects made so far, the names they answer to, and the
/// references waiting for every object to exist.
class SceneFileBuild {
 public:
  SceneFileBuild(App& app, std::string source) : app(app), source(std::move(source)) {}

  // A name read before its target may exist. resolveReferences() looks it up and calls bind, which
  // writes into the field that asked, so that field must stay at the same address until then.
  struct PendingReference {
    std::string where;
    std::string name;
    // Returns false when the object found lacks the component the field needs, which fails the
    // load.
    std::function<bool(GameObject*)> bind;
  };

  // The first fault wins and later calls are ignored, so callers may carry on for a few steps
  // after a failure without hiding its cause. The current source goes in front, which is why
  // includeFile() swaps it while it works.
  void fail(const std::string& message) {
    if (error.empty()) error = source + ": " + message;
  }

  // Registers an object under its path and its bare name. When a second object takes the same
  // path, byPath keeps the first and the path goes into clashes, so lookup() refuses it instead of
  // picking one. Two "Gate" objects under "Hall" both load, but "Hall/Gate" can no longer be
  // referred to.
  void add(const std::string& path, GameObject* o) {
    if (!byPath.emplace(path, o).second) clashes.insert(path);
    pathOf[o] = path;
    byName.emplace(o->name(), o);
  }

  // An exact path beats a bare name: with a root "Door" and a nested "Hall/Door", the name "Door"
  // means the root one. A bare name counts only when exactly one object has it; none or several
  // give nullptr.
  GameObject* lookup(const std::string& name) const {
    if (clashes.count(name)) return nullptr;
    auto it = byPath.find(name);
    if (it != byPath.end()) return it->second;
    auto found = byName.equal_range(name);
    if (found.first == found.second || std::next(found.first) != found.second) return nullptr;
    return found.first->second;
  }

  // Tells "several" from "none" after lookup() has returned nullptr, for the wording of the error.
  // It repeats the rules of lookup(), so the two must change together.
  bool ambiguous(const std::string& name) const {
    return clashes.count(name) || (!byPath.count(name) && byName.count(name) > 1);
  }

  App& app;
  // Prefix of the error messages; it grows by a file name while an include is being built.
  std::string source;
  // Empty while all is well, and so also the stop flag of the building loops.
  std::string error;
  std::vector<std::string> including;  ///< files being included, outermost first
  // Objects made without a parent, in order of creation; the cleanup after a failure destroys
  // these.
  std::vector<GameObject*> roots;
  std::map<std::string, GameObject*> byPath;
  std::set<std::string> clashes;  ///< paths that more than one object has
  // Gives a child its path from its parent's, as in "Hall" + "/" + "Door".
  std::map<const GameObject*, std::string> pathOf;
  std::multimap<std::string, GameObject*> byName;
  std::vector<PendingReference> references;
};

// ---- FieldReader -----------------------------------------------------------------------

FieldReader::FieldReader(const json& entry, SceneFileBuild& build, std::string where)
    : entry_(entry), build_(build), where_(std::move(where)) {}

// Unlike take(), this does not mark the key as seen, so a field that is only tested must still be
// read or finish() reports it.
bool FieldReader::has(const char* key) const { return entry_.is_object() && entry_.contains(key); }

// Marks the key as seen before looking for it, so asking for a field also declares it valid for
// finish(). An absent key gives nullptr and the readers below then leave their field as it was,
// which is how defaults survive.
const json* FieldReader::take(const char* key) {
  seen_.emplace_back(key);
  if (!entry_.is_object()) return nullptr;
  auto it = entry_.find(key);
  return it == entry_.end() ? nullptr : &*it;
}

// Marks this reader as failed and passes the message to the build, which shows it only if no
// earlier fault was noted.
void FieldReader::fail(const std::string& key, const std::string& why) {
  ok_ = false;
  build_.fail(where_ + ": field '" + key + "': " + why);
}

void FieldReader::operator()(const char* key, bool& field) {
  if (const json* v = take(key)) {
    if (v->is_boolean()) field = v->get<bool>();
    else fail(key, "expected true or false");
  }
}

void FieldReader::operator()(const char* key, int& field) {
  if (const json* v = take(key)) {
    // A number written with a fraction, such as 2.0, is refused. The range is tested in 64 bits
    // before narrowing, so 3000000000 is an error and not a wrapped value.
    if (v->is_number_integer() && v->get<int64_t>() >= INT32_MIN && v->get<int64_t>() <= INT32_MAX)
      field = v->get<int>();
    else fail(key, "expected a whole number");
  }
}

void FieldReader::operator()(const char* key, float& field) {
  if (const json* v = take(key)) {
    if (v->is_number()) field = v->get<float>();
    else fail(key, "expected a number");
  }
}

void FieldReader::operator()(const char* key, double& field) {
  if (const json* v = take(key)) {
    if (v->is_number()) field = v->get<double>();
    else fail(key, "expected a number");
  }
}

void FieldReader::operator()(const char* key, std::string& field) {
  if (const json* v = take(key)) {
    if (v->is_string()) field = v->get<std::string>();
    else fail(key, "expected a text");
  }
}

void FieldReader::operator()(const char* key, Vec2& field) {
  if (const json* v = take(key)) {
    // Length and element types are checked before anything is assigned, so a bad array leaves the
    // field untouched.
    if (v->is_array() && v->size() == 2 && std::all_of(v->begin(), v->end(), [](const json& n) { return n.is_number(); }))
      field = Vec2((*v)[0].get<float>(), (*v)[1].get<float>());
    else fail(key, "expected [x, y]");
  }
}

void FieldReader::operator()(const char* key, Vec3& field) {
  if (const json* v = take(key)) {
    if (v->is_array() && v->size() == 3 && std::all_of(v->begin(), v->end(), [](const json& n) { return n.is_number(); }))
      field = Vec3((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>());
    else fail(key, "expected [x, y, z]");
  }
}

void FieldReader::operator()(const char* key, Color& field) {
  if (const json* v = take(key)) {
    if (v->is_string()) {  // a colour of the interface's palette, by name
      // When the palette itself has a fault, that fault is reported in place of the missing name,
      // since it is the likelier cause.
      const Palette& palette = build_.app.shared<Palette>();
      if (const Color* named = palette.find(v->get<std::string>())) field = *named;
      else if (!palette.error().empty()) fail(key, palette.error());
      else fail(key, "no colour '" + v->get<std::string>() + "' in the palette of " + palette.file().filename().string());
      return;
    }
    bool ok = v->is_array() && (v->size() == 3 || v->size() == 4) &&
              std::all_of(v->begin(), v->end(), [](const json& n) { return n.is_number(); });
    if (!ok) {
      fail(key, "expected [r, g, b], [r, g, b, a] or a palette colour's name");
      return;
    }
    // Three numbers mean an opaque colour: [1, 0, 0] gets alpha 1. The numbers are taken as
    // written, without clamping.
    field = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), v->size() == 4 ? (*v)[3].get<float>() : 1.0f};
  }
}

void FieldReader::operator()(const char* key, std::vector<std::string>& field) {
  if (const json* v = take(key)) {
    if (!v->is_array() || !std::all_of(v->begin(), v->end(), [](const json& n) { return n.is_string(); })) {
      fail(key, "expected a list of texts");
      return;
    }
    field = v->get<std::vector<std::string>>();
  }
}

// Unlike the single colour above, this takes numbers only: palette names are refused, and so is an
// empty list.
void FieldReader::operator()(const char* key, std::vector<Color>& field) {
  if (const json* v = take(key)) {
    auto colour = [](const json& c) {
      return c.is_array() && (c.size() == 3 || c.size() == 4) &&
             std::all_of(c.begin(), c.end(), [](const json& n) { return n.is_number(); });
    };
    if (!v->is_array() || v->empty() || !std::all_of(v->begin(), v->end(), colour)) {
      fail(key, "expected a list of [r, g, b] or [r, g, b, a]");
      return;
    }
    // Cleared only after the whole list has passed, so a faulty one leaves the previous colours in
    // place.
    field.clear();
    for (const json& c : *v)
      field.push_back({c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c.size() == 4 ? c[3].get<float>() : 1.0f});
  }
}

void FieldReader::operator()(const char* key, std::vector<float>& field) {
  if (const json* v = take(key)) {
    if (!v->is_array() || !std::all_of(v->begin(), v->end(), [](const json& n) { return n.is_number(); })) {
      fail(key, "expected a list of numbers");
      return;
    }
    field = v->get<std::vector<float>>();
  }
}

// Queues the name instead of resolving it, because the target may come later in the document. The
// field's location is stored as text, since this reader is gone by the time resolveReferences()
// may need it for an error.
void FieldReader::reference(const char* key, std::function<bool(GameObject*)> bind) {
  const json* v = take(key);
  if (!v) return;
  if (!v->is_string()) {
    fail(key, "expected the name of an object");
    return;
  }
  build_.references.push_back({where_ + ": field '" + key + "'", v->get<std::string>(), std::move(bind)});
}

void FieldReader::operator()(const char* key, Ref<GameObject>& field) {
  // The field is captured by reference, so its owner has to outlive resolveReferences().
  reference(key, [&field](GameObject* o) {
    field = o;
    return true;
  });
}

void FieldReader::operator()(const char* key, std::vector<Ref<GameObject>>& field) {
  const json* v = take(key);
  if (!v) return;
  if (!v->is_array() || !std::all_of(v->begin(), v->end(), [](const json& n) { return n.is_string(); })) {
    fail(key, "expected a list of object names");
    return;
  }
  // Sized once up front so that each binding can fill its own index: ["A", "B"] queues one
  // reference for slot 0 and one for slot 1. The list must not shrink before the references are
  // wired.
  field.assign(v->size(), Ref<GameObject>());
  for (size_t i = 0; i < v->size(); ++i)
    build_.references.push_back({where_ + ": field '" + key + "'", (*v)[i].get<std::string>(), [&field, i](GameObject* o) {
                                   field[i] = o;
                                   return true;
                                 }});
}

// Accepts a key that other code reads from the entry, so that finish() does not report it.
void FieldReader::known(const char* key) { seen_.emplace_back(key); }

// Has to run after all the reads, since a key nobody has asked for by then counts as misspelt or
// unsupported. Values already applied are not undone; discarding them is up to whoever owns the
// build.
void FieldReader::finish() {
  if (!entry_.is_object()) return;
  for (auto& [key, value] : entry_.items())
    if (std::find(seen_.begin(), seen_.end(), key) == seen_.end()) fail(key, "unknown field");
}

// ---- widget fields ---------------------------------------------------------------------

namespace {

bool isFraction(const Vec2& v) { return v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f; }

/// A widget's rectangle: both anchors at one point ("anchor") or an area between two, the
/// pivot, the size (beyond the anchored area) and the pivot's position from the anchors.
void readRect(FieldReader& r, RectTransform& rt) {
  if (r.has("anchor") && (r.has("anchorMin") || r.has("anchorMax"))) {
    // Returning here leaves the other fields unread, so finish() complains about them too, but the
    // build keeps the first message.
    r.reject("anchor", "give either 'anchor' or 'anchorMin' and 'anchorMax'");
    return;
  }
  // Starts from the widget's current values, so absent fields keep them, and works on locals, so
  // nothing reaches the widget until the combination has passed the checks below.
  Vec2 anchorMin = rt.anchorMin(), anchorMax = rt.anchorMax(), pivot = rt.pivot();
  Vec2 size = rt.sizeDelta(), position = rt.anchoredPosition();
  if (r.has("anchor")) {
    r("anchor", anchorMin);
    anchorMax = anchorMin;
  }
  r("anchorMin", anchorMin);
  r("anchorMax", anchorMax);
  r("pivot", pivot);
  r("size", size);
  r("position", position);
  if (!r.ok()) return;
  // Equal anchors are allowed and mean a point on that axis; a lower anchor above the upper one is
  // refused on either axis.
  if (!isFraction(anchorMin) || !isFraction(anchorMax) || anchorMin.x > anchorMax.x || anchorMin.y > anchorMax.y)
    return r.reject("anchorMin", "anchors are fractions of the parent from 0 to 1, the lower one first");
  if (!isFraction(pivot)) return r.reject("pivot", "the pivot is a fraction of the rectangle from 0 to 1");
  // Between apart anchors the size is what the rectangle adds to them (an inset is negative).
  if ((anchorMin.x == anchorMax.x && size.x < 0.0f) || (anchorMin.y == anchorMax.y && size.y < 0.0f))
    return r.reject("size", "a rectangle on one anchor point has no negative size");
  // Reached only with a valid combination. For example anchorMin [0, 0], anchorMax [1, 0] and size
  // [-20, 40] pass: x is stretched between its anchors, so -20 narrows it, while y sits on one
  // point and needs a size of zero or more.
  rt.setAnchors(anchorMin, anchorMax);
  rt.setPivot(pivot);
  rt.setSizeDelta(size);
  rt.setAnchoredPosition(position);
}

void readGraphic(FieldReader& r, Graphic& g) {
  r.set<Color>("color", [&](const Color& v) { g.setColor(v); });
  r.set<bool>("raycastTarget", [&](bool v) { g.setRaycastTarget(v); });
  r.set<bool>("blocksTouches", [&](bool v) { g.setBlocksTouches(v); });
}

void readText(FieldReader& r, Text& c) {
  readGraphic(r, c);
  r.set<std::string>("text", [&](const std::string& v) { c.setText(v); });
  r.set<int>("fontSize", [&](int v) {
    if (v > 0) c.setFontSize(v);
    else r.reject("fontSize", "a font size is above zero");
  });
  // The current alignment is the starting value, so a caption that addPart() has centred stays
  // centred when its entry gives no "alignment".
  Text::Alignment alignment = c.alignment();
  r.choice("alignment", alignment,
           {{"left", Text::Alignment::Left}, {"center", Text::Alignment::Center}, {"right", Text::Alignment::Right}});
  c.setAlignment(alignment);
  Text::VerticalAlignment vertical = c.verticalAlignment();
  r.choice("verticalAlignment", vertical,
           {{"top", Text::VerticalAlignment::Top}, {"middle", Text::VerticalAlignment::Middle},
            {"bottom", Text::VerticalAlignment::Bottom}});
  c.setVerticalAlignment(vertical);
}

void readImage(FieldReader& r, Image& c) {
  readGraphic(r, c);
  r.set<std::string>("sprite", [&](const std::string& v) { c.setSprite(v); });
  r.set<float>("fillAmount", [&](float v) { c.setFillAmount(v); });
}

void readSelectable(FieldReader& r, Selectable& c) {
  r.set<bool>("interactable", [&](bool v) { c.setInteractable(v); });
}

}  // namespace

// ---- ComponentTypes --------------------------------------------------------------------


ComponentTypes::ComponentTypes(App&) {
  // Each name is the "type" that a component entry gives, and the function beside it reads the
  // fields of that type. The common fields "type" and "enabled" are left to buildObject(), so the
  // functions here need not know them.
  add<Animator>("Animator");
  add<AudioSource>("AudioSource", [](FieldReader& r, AudioSource& c) {
    r.set<std::string>("clip", [&](const std::string& v) { c.setClip(v); });
    r.set<bool>("loop", [&](bool v) { c.setLoop(v); });
    r.set<float>("volume", [&](float v) { c.setVolume(v); });
    r("playOnAwake", c.playOnAwake);
    r("spatial", c.spatial);
    r("minDistance", c.minDistance);
  });
  add<ParticleSystem>("ParticleSystem", [](FieldReader& r, ParticleSystem& c) {
    r("playOnAwake", c.playOnAwake);
    r.set<std::string>("preset", [&](const std::string& v) {
      // Checked while loading, so a misspelt effect fails the scene here; ParticleSystem itself
      // would only warn when it first plays.
      if (!c.app().shared<ParticlePresets>().find(v)) r.reject("preset", "no effect '" + v + "' in assets/effects.json");
      else c.preset = v;
    });
  });
  add<Sky>("Sky", [](FieldReader& r, Sky& c) {
    r("zenith", c.zenith);
    r("horizon", c.horizon);
    r("below", c.below);
    r("fogStart", c.fogStart);
    r("fogEnd", c.fogEnd);
  });
  add<Rigidbody>("Rigidbody", [](FieldReader& r, Rigidbody& c) {
    r.set<float>("mass", [&](float v) { c.setMass(v); });
    r.set<bool>("kinematic", [&](bool v) { c.setKinematic(v); });
    r.set<bool>("useGravity", [&](bool v) { c.setUseGravity(v); });
    r.set<bool>("freezeRotation", [&](bool v) { c.setFreezeRotation(v); });
  });
  // A further box on an object whose "collider" is taken: a trigger volume beside a solid box.
  add<BoxCollider>("BoxCollider", [](FieldReader& r, BoxCollider& c) {
    r.set<Vec3>("size", [&](const Vec3& v) { c.setSize(v); });
    r.set<Vec3>("center", [&](const Vec3& v) { c.setCenter(v); });
    r.set<bool>("trigger", [&](bool v) { c.setTrigger(v); });
  });
  add<RectTransform>("RectTransform", readRect);
  add<Canvas>("Canvas", [](FieldReader& r, Canvas& c) {
    // Read ahead of the resolution because setReferenceResolution() takes both values; 0.5 goes
    // with it when the entry gives no match.
    float match = 0.5f;
    r("matchWidthOrHeight", match);
    if (match < 0.0f || match > 1.0f) r.reject("matchWidthOrHeight", "expected a number from 0 (width) to 1 (height)");
    r.set<Vec2>("referenceResolution", [&](const Vec2& v) {
      if (v.x > 0.0f && v.y > 0.0f) c.setReferenceResolution(v, match);
      else r.reject("referenceResolution", "a reference resolution is wider and taller than nothing");
    });
    r.set<bool>("expand", [&](bool v) { c.setExpand(v); });
    r.set<int>("sortingOrder", [&](int v) { c.setSortingOrder(v); });
  });
  add<GridLayout>("GridLayout", [](FieldReader& r, GridLayout& c) {
    r("cellSize", c.cellSize);
    r("spacing", c.spacing);
    r("anchor", c.anchor);
    r("start", c.start);
    r("columns", c.columns);
    r("skip", c.skip);
    r("hideOverflow", c.hideOverflow);
    r("previous", c.previous);
    r("next", c.next);
    // The fields were read straight into the component, so these checks look at the final values,
    // whether they came from the entry or are the component's defaults.
    if (c.cellSize.x <= 0.0f || c.cellSize.y <= 0.0f) r.reject("cellSize", "a cell is wider and taller than nothing");
    if (c.columns < 0) r.reject("columns", "expected 0 (as many as fit) or more");
    if (c.skip < 0) r.reject("skip", "expected 0 or more");
  });
  add<Text>("Text", readText);
  add<Image>("Image", readImage);
  add<Button>("Button", readSelectable);
  add<Toggle>("Toggle", [](FieldReader& r, Toggle& c) {
    readSelectable(r, c);
    r.set<bool>("isOn", [&](bool v) { c.setIsOn(v, false); });
  });
  add<InputField>("InputField", [](FieldReader& r, InputField& c) {
    readSelectable(r, c);
    r.set<std::string>("text", [&](const std::string& v) { c.setText(v); });
    r.set<int>("characterLimit", [&](int v) { c.setCharacterLimit(v); });
    r.set<bool>("readOnly", [&](bool v) { c.setReadOnly(v); });
  });
  add<CanvasGroup>("CanvasGroup", [](FieldReader& r, CanvasGroup& c) {
    r.set<float>("alpha", [&](float v) { c.setAlpha(v); });
    r.set<bool>("interactable", [&](bool v) { c.setInteractable(v); });
    r.set<bool>("blocksRaycasts", [&](bool v) { c.setBlocksRaycasts(v); });
  });
  add<Slider>("Slider", [](FieldReader& r, Slider& c) {
    readSelectable(r, c);
    // The range goes in before the value, so the value is set on a slider that already has its
    // limits. A list of another length, or one such as [5, 5], is refused; no list at all keeps
    // the slider's own range.
    std::vector<float> range;
    r("range", range);
    if (range.size() == 2 && range[0] < range[1]) c.setRange(range[0], range[1]);
    else if (r.has("range")) r.reject("range", "expected [min, max] with min below max");
    r.set<float>("value", [&](float v) { c.setValue(v, false); });
  });
  add<Dropdown>("Dropdown", [](FieldReader& r, Dropdown& c) {
    readSelectable(r, c);
    r.set<std::vector<std::string>>("options", [&](const std::vector<std::string>& v) { c.setOptions(v); });
  });
  add<net::NetworkView>("NetworkView", [](FieldReader& r, net::NetworkView& c) {
    r.set<int>("sceneViewId", [&](int v) { c.setSceneViewId(v); });
  });
  add<net::CountdownTimer>("CountdownTimer", [](FieldReader& r, net::CountdownTimer& c) {
    r("countdownSeconds", c.countdownSeconds);
    r("propertyKey", c.propertyKey);
  });
}

// An unregistered name gives nullptr, which buildObject() reports as an unknown type.
const ComponentTypes::Maker* ComponentTypes::find(const std::string& name) const {
  auto it = makers_.find(name);
  return it == makers_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentTypes::names() const {
  std::vector<std::string> out;
  for (auto& [name, maker] : makers_) out.push_back(name);
  return out;
}

// ---- the loader ------------------------------------------------------------------------

namespace {

std::string objectWhere(const std::string& path) { return "object '" + path + "'"; }

void addCollider(GameObject& o, const json& entry, SceneFileBuild& build, const std::string& where) {
  FieldReader r(entry, build, where + " collider");
  std::string shape;
  // The shape comes first because each collider is constructed with its dimensions. Only the
  // chosen shape's dimensions are read, so finish() reports a "radius" on a box as unknown. An
  // entry without a shape ends in the last branch as an error.
  r("shape", shape);
  Collider* c = nullptr;
  if (shape == "box") {
    Vec3 size(1.0f);
    r("size", size);
    c = o.addComponent<BoxCollider>(size);
  } else if (shape == "sphere") {
    float radius = 0.5f;
    r("radius", radius);
    c = o.addComponent<SphereCollider>(radius);
  } else if (shape == "capsule") {
    float radius = 0.5f, height = 2.0f;
    r("radius", radius);
    r("height", height);
    c = o.addComponent<CapsuleCollider>(radius, height);
  } else {
    build.fail(where + " collider: shape '" + shape + "' is not box, sphere or capsule");
    // No collider was made, so c is still null and the shared settings below must not run.
    return;
  }
  r.set<Vec3>("center", [&](const Vec3& v) { c->setCenter(v); });
  r.set<bool>("trigger", [&](bool v) { c->setTrigger(v); });
  r.set<float>("friction", [&](float v) { c->setFriction(v); });
  r.set<float>("bounciness", [&](float v) { c->setBounciness(v); });
  r.finish();
}

void addRenderer(GameObject& o, const json& entry, SceneFileBuild& build, const std::string& where) {
  FieldReader r(entry, build, where + " renderer");
  auto* renderer = o.addComponent<Renderer>();
  r.set<std::string>("mesh", [&](const std::string& v) { renderer->setMesh(v); });
  // A palette material first, so the entry's own fields below change its look.
  r.set<std::string>("material", [&](const std::string& v) {
    // The look is copied, so later changes to this object's material leave the palette alone. A
    // name the palette lacks is no error: it is kept as the material's name and the look stays as
    // it was.
    if (const Material* look = build.app.shared<MaterialPalette>().find(v)) renderer->material() = *look;
    renderer->material().name = v;
  });
  readMaterialFields(r, renderer->material());
  r.set<std::string>("attachTo", [&](const std::string& v) { renderer->setAttachTo(v); });
  r.finish();
}

/// A widget part written on the object itself: its rectangle, or its caption or icon, as a
/// text (the words or the sprite) or as the component's fields.
template <class Part>
void addPart(GameObject& o, const json& entry, const char* key, const char* shorthand, SceneFileBuild& build,
             const std::string& where, void (*read)(FieldReader&, Part&)) {
  // Callers test that the key is present first, because operator[] on a const json must not be
  // given a missing key.
  const json& value = entry[key];
  auto* part = o.addComponent<Part>();
  if constexpr (std::is_same_v<Part, Text>) part->setAlignment(Text::Alignment::Center);  // a caption is centred
  if (value.is_string() && shorthand) {
    // A bare text is wrapped in an object so that both spellings go through the same reader: the
    // caption "Play" becomes {"text": "Play"}. "rect" passes no shorthand, so a text there is an
    // error.
    json fields = {{shorthand, value}};
    FieldReader r(fields, build, where + " " + key);
    read(r, *part);
    r.finish();
  } else if (value.is_object()) {
    FieldReader r(value, build, where + " " + key);
    read(r, *part);
    r.finish();
  } else {
    build.fail(where + ": field '" + key + "': expected " + (shorthand ? "a text or " : "") + "an object of fields");
  }
}

/// Whether the entry's component list names the type (a caption is the object's one Text).
bool listsComponent(const json& entry, const char* type) {
  // A malformed list simply answers false here; buildObject() reports it when it reaches the
  // components.
  if (!entry.contains("components") || !entry["components"].is_array()) return false;
  for (const json& c : entry["components"])
    if (c.is_object() && c.contains("type") && c["type"] == type) return true;
  return false;
}

// Declared ahead because the builders call each other: an object builds its children through
// buildObjects(), which goes back into buildObject() or into includeFile().
void buildObject(const json& entry, GameObject* parent, SceneFileBuild& build);
void includeFile(const json& entry, GameObject* parent, SceneFileBuild& build);

void buildObjects(const json& list, GameObject* parent, SceneFileBuild& build, const std::string& where) {
  if (!list.is_array()) {
    build.fail(where + ": expected a list of objects");
    return;
  }
  // Runs in list order and stops at the first error. The order matters to authors, as a "parent"
  // field can refer only to objects that are already built.
  for (size_t i = 0; i < list.size() && build.error.empty(); ++i) {
    if (list[i].is_object() && list[i].contains("include")) includeFile(list[i], parent, build);
    else buildObject(list[i], parent, build);
  }
}

// Creates one object, then its parts, its components and its children, in that order. After a
// fault the half-built object stays where it is; the function that owns the build destroys it
// along with the roots.
void buildObject(const json& entry, GameObject* parent, SceneFileBuild& build) {
  if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
    build.fail("an object under '" + (parent ? build.pathOf[parent] : std::string("the scene")) + "' has no name");
    return;
  }
  std::string name = entry["name"].get<std::string>();
  App& app = build.app;

  // An explicit parent overrides the place in the document, so an entry in one object's children
  // can hang under another. It may be a path or a bare name, as long as lookup() finds exactly one
  // object for it.
  if (entry.contains("parent")) {
    if (!entry["parent"].is_string() || !build.lookup(entry["parent"].get<std::string>())) {
      build.fail(objectWhere(name) + ": field 'parent': no earlier object '" +
                 (entry["parent"].is_string() ? entry["parent"].get<std::string>() : std::string("?")) + "'");
      return;
    }
    parent = build.lookup(entry["parent"].get<std::string>());
  }
  std::string path = parent ? build.pathOf[parent] + "/" + name : name;
  std::string where = objectWhere(path);

  GameObject* o = app.createObject(name, parent);
  // Recorded before anything else is read, so that a failure further down still finds the root to
  // destroy and children can build their paths from this object.
  if (!parent) build.roots.push_back(o);
  build.add(path, o);

  FieldReader r(entry, build, where);
  // Read again only to mark both keys as seen; their values were used above.
  std::string ignoredName, ignoredParent;
  r("name", ignoredName);
  r("parent", ignoredParent);
  r.set<std::string>("tag", [&](const std::string& v) { o->setTag(v); });
  Vec3 position(0.0f), rotation(0.0f), scale(1.0f);
  r("position", position);
  r("rotation", rotation);
  r("scale", scale);
  o->transform().setLocalPosition(position);
  o->transform().setLocalEulerAngles(rotation);
  o->transform().setLocalScale(scale);
  bool active = true;
  r("active", active);

  // The code below reads these sections with readers of their own; without this line finish()
  // would call them unknown fields.
  for (const char* part : {"collider", "renderer", "rect", "caption", "icon", "components", "children"}) r.known(part);
  r.finish();
  if (entry.contains("collider")) addCollider(*o, entry["collider"], build, where);
  if (entry.contains("renderer")) addRenderer(*o, entry["renderer"], build, where);
  if (entry.contains("rect")) addPart<RectTransform>(*o, entry, "rect", nullptr, build, where, readRect);
  if (entry.contains("icon")) {
    // The icon becomes an Image on this very object, so a listed Image would be a second one. The
    // caption and Text follow the same rule below.
    if (listsComponent(entry, "Image")) build.fail(where + ": field 'icon': the object also lists an Image");
    else addPart<Image>(*o, entry, "icon", "sprite", build, where, readImage);
  }
  if (entry.contains("caption")) {
    if (listsComponent(entry, "Text")) build.fail(where + ": field 'caption': the object also lists a Text");
    else addPart<Text>(*o, entry, "caption", "text", build, where, readText);
  }
  if (entry.contains("components")) {
    const json& list = entry["components"];
    if (!list.is_array()) build.fail(where + ": field 'components': expected a list");
    else
      for (const json& c : list) {
        // Tested before each component, so a fault in one ends the list and the ones after it are
        // not made.
        if (!build.error.empty()) break;
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
          build.fail(where + ": a component has no type");
          break;
        }
        std::string type = c["type"].get<std::string>();
        std::string cwhere = where + " component '" + type + "'";
        const ComponentTypes::Maker* maker = app.shared<ComponentTypes>().find(type);
        if (!maker) {
          build.fail(cwhere + ": unknown type");
          break;
        }
        FieldReader cr(c, build, cwhere);
        std::string ignoredType;
        cr("type", ignoredType);
        // The maker is given the same reader for the type's own fields, so finish() has to wait
        // until both those and "enabled" have been read.
        Component* made = (*maker)(*o, cr);
        // Any component may start switched off (an animator that a rule turns on later).
        cr.set<bool>("enabled", [&](bool on) {
          if (made && !on) made->setEnabled(false);
        });
        cr.finish();
      }
  }
  if (entry.contains("children") && build.error.empty())
    buildObjects(entry["children"], o, build, where + ": field 'children'");

  // Switched off last, after its parts, components and children have been built.
  if (!active) o->setActive(false);
}

}  // namespace

namespace {

// Declared ahead because the calls form a loop: a document registers prefabs, a prefab is built
// like any other object, and an object's children may include a file, which is again a document.
void addPrefabs(SceneFileBuild& build, const json& prefabs);

/// Reads a scene file as one JSON object; the error (named as `source`) otherwise.
std::optional<json> readSceneJson(const std::filesystem::path& file, const std::string& source, std::string& error) {
  auto text = readTextFile(file);
  if (!text) {
    error = source + ": cannot be read";
    return std::nullopt;
  }
  // With exceptions turned off by the last argument, bad JSON comes back as a discarded value
  // instead of a throw.
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = source + ": not a JSON object";
    return std::nullopt;
  }
  return doc;
}

/// Builds the sections of a scene document: its prefab templates, then its objects.
void buildDocument(const json& doc, GameObject* parent, SceneFileBuild& build) {
  // Runs before any building, so a misspelt section stops this document before its first object.
  for (auto& [key, value] : doc.items())
    if (key != "objects" && key != "prefabs") build.fail("unknown section '" + key + "'");
  if (build.error.empty() && doc.contains("prefabs")) addPrefabs(build, doc["prefabs"]);
  // Included files pass through here too, so they need an "objects" list even when they are there
  // for their prefabs.
  if (build.error.empty()) {
    if (!doc.contains("objects")) build.fail("no 'objects' list");
    else buildObjects(doc["objects"], parent, build, "'objects'");
  }
}

// Builds the included file's objects under the parent of the include entry and in the same build,
// so references can cross between the two files in both directions.
void includeFile(const json& entry, GameObject* parent, SceneFileBuild& build) {
  std::string under = parent ? build.pathOf[parent] : std::string("the scene");
  for (auto& [key, value] : entry.items())
    if (key != "include") return build.fail("an include under '" + under + "': field '" + key + "': unknown field");
  if (!entry["include"].is_string()) return build.fail("an include under '" + under + "': expected a file name");
  std::string name = entry["include"].get<std::string>();
  // Compares the name as written with the chain of open includes. The starting scene is not on
  // that chain: if a.json includes b.json and b.json includes a.json, it is the second request for
  // b.json that is refused. The same file may still be included twice side by side, since its name
  // is popped after use.
  if (std::find(build.including.begin(), build.including.end(), name) != build.including.end())
    return build.fail("include '" + name + "' includes itself");
  std::string error;
  auto doc = readSceneJson(build.app.assetsDir() / name, name, error);
  if (!doc) return build.fail("include under '" + under + "': " + error);
  // Faults inside name the included file after the one that includes it.
  std::string outer = build.source;
  // A fault in parts.json, included from course.json, then reads "course.json: parts.json: ...".
  build.source = outer + ": " + name;
  build.including.push_back(name);
  buildDocument(*doc, parent, build);
  // Chain and prefix are restored after a failure as well, since buildDocument() notes faults in
  // build.error and returns normally.
  build.including.pop_back();
  build.source = outer;
}

/// Wires the references of a finished build; false (error noted) on the first that fails.
void resolveReferences(SceneFileBuild& build) {
  // Stops at the first error, including one left over from building, as the tree is incomplete
  // then. Names are looked up across the whole build, not just under the object that refers to
  // them.
  for (auto& ref : build.references) {
    if (!build.error.empty()) return;
    GameObject* target = build.lookup(ref.name);
    if (!target)
      build.fail(ref.where + ": " + (build.ambiguous(ref.name) ? "more than one object named '" : "no object '") +
                 ref.name + "'");
    else if (!ref.bind(target))
      build.fail(ref.where + ": object '" + ref.name + "' lacks the component the field needs");
  }
}

/// Builds one prefab template (references resolve inside it); its root, or nullptr with the
/// objects gone and the reason in build.error.
GameObject* buildPrefab(SceneFileBuild& build, const json& entry) {
  auto batch = build.app.batch();
  // The template has a build to itself, so its names resolve among its own objects, and a "parent"
  // on its top entry finds nothing and is an error. With no parent given, a successful build has
  // this one root.
  buildObject(entry, nullptr, build);
  resolveReferences(build);
  if (!build.error.empty()) {
    for (GameObject* root : build.roots) build.app.destroyImmediate(root);
    return nullptr;
  }
  return build.roots.empty() ? nullptr : build.roots.front();
}

/// Checks every template by building it once, then registers it as a named factory.
void addPrefabs(SceneFileBuild& build, const json& prefabs) {
  if (!prefabs.is_object()) {
    build.fail("'prefabs': expected an object of templates by name");
    return;
  }
  for (auto& [name, entry] : prefabs.items()) {
    std::string source = build.source + ": prefab '" + name + "'";
    SceneFileBuild trial(build.app, source);
    GameObject* made = buildPrefab(trial, entry);
    if (!made) {
      // Copied without build.fail(), because the trial's source already begins with this build's
      // prefix and would show it twice.
      build.error = trial.error;
      return;
    }
    // The trial object served only to test the template; usable instances come from the factory
    // below.
    build.app.destroyImmediate(made);
    // The factory can run long after the document is gone, so it owns a copy of the entry. The
    // shared pointer keeps copies of the std::function from copying the JSON too.
    auto kept = std::make_shared<json>(entry);
    build.app.prefabs().add(name, [kept, source](App& app) -> GameObject* {
      // Each call gets a fresh build, so instances share no names or references. A failure is
      // logged here and returned as nullptr.
      SceneFileBuild b(app, source);
      GameObject* root = buildPrefab(b, *kept);
      if (!root) app.log().error(b.error);
      return root;
    });
  }
}

/// Builds a whole document into the active scene, or nothing of it.
SceneFileResult buildScene(App& app, const json& doc, const std::string& source) {
  SceneFileResult result;
  SceneFileBuild build(app, source);
  {
    // The batch lives until the end of this block, so building, wiring and the cleanup after a
    // failure fall inside it, while a successful result is filled in after it has closed.
    auto batch = app.batch();
    buildDocument(doc, nullptr, build);
    resolveReferences(build);
    if (!build.error.empty()) {
      for (GameObject* root : build.roots) app.destroyImmediate(root);
      result.error = build.error;
      app.log().error(result.error);
      return result;
    }
  }
  result.ok = true;
  result.objects = build.roots;
  return result;
}

}  // namespace

// Serves both palette entries and renderer entries. Absent fields keep what m already holds, which
// lets a renderer change part of a palette look.
void readMaterialFields(FieldReader& r, Material& m) {
  r.set<Color>("color", [&](const Color& v) { m.color = v; });
  r.set<std::string>("pattern", [&](const std::string& v) {
    if (auto pattern = patternNamed(v)) m.pattern = *pattern;
    else r.reject("pattern", "'" + v + "' is not one of " + patternNames());
  });
  r.set<Color>("patternColor", [&](const Color& v) { m.patternColor = v; });
  // Numbers out of range are pulled in, not refused: a patternSize of 0 becomes 0.05, so a tile
  // never has zero or negative width, and an emission of 3 becomes 1.
  r.set<float>("patternSize", [&](float v) { m.patternSize = std::max(v, 0.05f); });
  r.set<float>("emission", [&](float v) { m.emission = std::clamp(v, 0.0f, 1.0f); });
  r.set<float>("shininess", [&](float v) { m.shininess = std::clamp(v, 0.0f, 1.0f); });
}

std::string readNamedEntries(App& app, const std::filesystem::path& file,
                             const std::function<void(const std::string& name, FieldReader& r)>& read) {
  // Borrows a build for its message prefix and its first-error rule only. No objects are made and
  // queued references are not wired here, so the read function should stick to plain values.
  SceneFileBuild build(app, file.string());
  auto text = readTextFile(file);
  json doc = text ? json::parse(*text, nullptr, false) : json();
  if (!text) build.fail("cannot be read");
  else if (doc.is_discarded() || !doc.is_object()) build.fail("not a JSON object of entries by name");
  else
    for (auto& [name, entry] : doc.items()) {
      if (!entry.is_object()) {
        build.fail("entry '" + name + "': expected an object");
        break;
      }
      FieldReader r(entry, build, "entry '" + name + "'");
      read(name, r);
      r.finish();
      // The faulty entry and those before it have already gone through read, so a caller that
      // wants all or nothing must discard what it collected, as the two preset tables do.
      if (!build.error.empty()) break;
    }
  return build.error;
}

// Joins the same path as loadSceneFile() once the text is parsed; the source serves as a name in
// messages and is not opened.
SceneFileResult loadSceneText(App& app, const std::string& text, const std::string& source) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    SceneFileResult result;
    result.error = source + ": not a JSON object";
    app.log().error(result.error);
    return result;
  }
  return buildScene(app, doc, source);
}

SceneFileResult loadSceneFile(App& app, const std::filesystem::path& file) {
  SceneFileResult result;
  std::string source = file.filename().string();
  auto doc = readSceneJson(file, source, result.error);
  if (!doc) {
    // The short file name is enough for faults in the content, but a file that cannot be read is
    // reported with the path as it was given. The comparison relies on the exact wording in
    // readSceneJson(), so the two texts must change together.
    if (result.error == source + ": cannot be read") result.error = file.string() + ": cannot be read";
    app.log().error(result.error);
    return result;
  }
  return buildScene(app, *doc, source);
}

}  // namespace tarrow
