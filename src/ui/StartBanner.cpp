/*
 * Fills the banner's texts once from the catalogue, then shows the go banner when the countdown's
 * expiry calls back. The callback captures this object, so it is registered in OnEnable and
 * withdrawn in OnDisable, with listener_ at -1 while there is none.
 */
#include "ui/StartBanner.h"

#include "lobby/Catalogue.h"
#include "platform/engine/App.h"
#include "platform/net/CountdownTimer.h"
#include "platform/ui/Text.h"
#include "ui/language.h"

namespace tarrow {

namespace {
void setText(const Ref<Text>& text, const std::string& value) {
  if (auto* t = text.get()) t->setText(value);
}
}  // namespace

void StartBanner::Awake() {
  // Filled before the scene's first frame, so the language switch sees the words it translates.
  const ModGame* course = app().shared<Catalogue>().byScene(app().scenes().activeName());
  // A scene without a catalogue entry keeps its labels' authored words.
  if (!course) return;
  std::string shout = language::comparable(course->DescriptionMod);
  setText(title, course->NameMod);
  setText(goal, shout);
  setText(goGoal, shout);
}

void StartBanner::OnEnable() {
  if (auto* c = countdown.get()) listener_ = c->expired.addListener([this] { showGo(); });
}

void StartBanner::OnDisable() {
  if (auto* c = countdown.get(); c && listener_ >= 0) c->expired.removeListener(listener_);
  listener_ = -1;
}

void StartBanner::showGo() {
  GameObject* banner = go.get();
  if (!banner) return;
  banner->setActive(true);
  // The reference is resolved again after the delay, because the banner may be gone by then.
  invoke("hideGo", goSeconds, [this] {
    if (auto* b = go.get()) b->setActive(false);
  });
}

}  // namespace tarrow
