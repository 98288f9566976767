#include "platform/render/CounterTween.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tarrow::render {

bool parseCounter(const std::string& text, long long& value) {
  if (text.empty() || text.size() > 18) return false;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'));
}

CounterTween::Shown CounterTween::show(const void* key, const std::string& text, double now, double seconds) {
  long long value = 0;
  if (!parseCounter(text, value)) {
    counts_.erase(key);
    return {text, 0.0f};
  }
  auto [it, fresh] = counts_.try_emplace(key, Count{value, value, -1.0, true});
  Count& c = it->second;
  c.seen = true;
  if (fresh) return {text, 0.0f};
  double t = c.began < 0.0 || seconds <= 0.0 ? 1.0 : std::min(1.0, (now - c.began) / seconds);
  // Ease out: fast at first, settling on the value.
  double eased = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);
  long long current = c.from + static_cast<long long>(std::llround(static_cast<double>(c.to - c.from) * eased));
  if (value != c.to) {  // a new value: count on from where the number stands now
    // A step of one (a countdown's second) is shown at once; only bigger changes count.
    c.from = std::llabs(value - current) <= 1 ? value : current;
    c.to = value;
    c.began = now;
    t = 0.0;
    eased = 0.0;
    current = c.from;
  }
  if (current == c.to && t < 1.0) return {std::to_string(c.to), static_cast<float>(1.0 - t)};
  if (t >= 1.0) return {std::to_string(c.to), 0.0f};
  return {std::to_string(current), static_cast<float>(1.0 - t)};
}

void CounterTween::endFrame() {
  for (auto it = counts_.begin(); it != counts_.end();) {
    if (!it->second.seen) it = counts_.erase(it);
    else {
      it->second.seen = false;
      ++it;
    }
  }
}

}  // namespace tarrow::render
