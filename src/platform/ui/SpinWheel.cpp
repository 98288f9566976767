/*
 * Picks the winning piece when a spin starts, works out an end angle inside it, then eases the
 * wheel there frame by frame. The end event reports the index picked at the start, so frame timing
 * cannot alter the result. The number of pieces must stay the same during a spin, because the end
 * angle was computed from the piece size.
 */
#include "platform/ui/SpinWheel.h"

#include <cmath>

#include "platform/engine/App.h"

namespace tarrow {

namespace {
/// Cubic ease in and out over t in [0, 1].
float easeInOut(float t) {
  if (t < 0.5f) return 4.0f * t * t * t;
  float u = -2.0f * t + 2.0f;
  return 1.0f - u * u * u / 2.0f;
}
}  // namespace

int SpinWheel::choosePiece(float u, float fallback) const {
  const int n = static_cast<int>(pieces.size());
  if (n == 0) return -1;
  float total = 0;
  for (const auto& p : pieces) total += std::max(p.weight, 0.0f);
  int landed = n - 1;
  // Weights 1, 0, 3 total 4, so u = 0.5 walks from 2 to 1, 1, then -2 and lands on piece 2.
  float walk = u * total;
  for (int i = 0; i < n; ++i) {
    walk -= std::max(pieces[i].weight, 0.0f);
    if (walk < 0) {
      landed = i;
      break;
    }
  }
  if (pieces[landed].weight > 0) return landed;
  std::vector<int> weighted;
  for (int i = 0; i < n; ++i)
    if (pieces[i].weight > 0) weighted.push_back(i);
  // With no positive weight at all, the last piece is returned.
  if (weighted.empty()) return landed;
  size_t k = std::min(weighted.size() - 1, static_cast<size_t>(fallback * static_cast<float>(weighted.size())));
  return weighted[k];
}

int SpinWheel::pieceAt() const {
  if (pieces.empty()) return -1;
  float turned = std::fmod(angle_, 360.0f);
  if (turned < 0) turned += 360.0f;
  int i = static_cast<int>(turned / pieceDegrees());
  return std::min(i, static_cast<int>(pieces.size()) - 1);
}

bool SpinWheel::spin() {
  if (spinning_ || pieces.empty()) return false;
  Random& random = app().random();
  float u = random.range(0.0f, 1.0f), fallback = random.range(0.0f, 1.0f);
  chosen_ = choosePiece(std::min(u, 0.999999f), std::min(fallback, 0.999999f));
  // Rest somewhere inside the chosen piece, clear of its borders.
  float inside = random.range(0.15f, 0.85f);
  float rest = (static_cast<float>(chosen_) + inside) * pieceDegrees();
  angle_ = std::fmod(angle_, 360.0f);  // keeps float precision over many spins
  from_ = angle_;
  float turns = kDegreesPerSecond * spinDuration;
  float current = std::fmod(from_ + turns, 360.0f);
  // Adding 720 keeps the argument positive, so the wheel only gains angle here: rest 30 and
  // current 350 give 40 more degrees.
  float extra = std::fmod(rest - current + 720.0f, 360.0f);
  to_ = from_ + turns + extra;
  elapsed_ = 0;
  spinning_ = true;
  onSpinStart.invoke();
  return true;
}

void SpinWheel::Update() {
  if (!spinning_) return;
  elapsed_ += static_cast<float>(app().deltaTime());
  float t = spinDuration > 0 ? std::min(elapsed_ / spinDuration, 1.0f) : 1.0f;
  float before = angle_;
  // The last step takes to_ itself, so rounding in the easing cannot shift the resting place.
  angle_ = t >= 1.0f ? to_ : from_ + (to_ - from_) * easeInOut(t);
  if (auto* sound = tickSound.get()) {
    // Counts borders crossed since the last frame; with 45-degree pieces, moving from 40 to 100
    // plays two ticks.
    auto borders = static_cast<long>(std::floor(angle_ / pieceDegrees()) - std::floor(before / pieceDegrees()));
    for (long i = 0; i < borders; ++i) sound->playOneShot(tickClip);
  }
  if (t < 1.0f) return;
  // Cleared before the event so that a listener can start another spin.
  spinning_ = false;
  onSpinEnd.invoke(chosen_);
}

}  // namespace tarrow
