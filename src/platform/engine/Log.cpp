#include "platform/engine/Log.h"

#include <cstdio>

namespace tarrow {

void Log::write(LogLevel level, std::string text) {
  double t = now_ ? *now_ : 0.0;
  if (echo_) {
    const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warn" : "info";
    // Game time is shown when the log belongs to a device; a server's log has none.
    if (now_) std::fprintf(stderr, "[%9.3f] ", t);
    std::fprintf(stderr, "%s%s%s: %s\n", device_.c_str(), device_.empty() ? "" : " ", tag, text.c_str());
  }
  if (lines_.size() >= capacity_) lines_.erase(lines_.begin(), lines_.begin() + capacity_ / 2);
  lines_.push_back({level, std::move(text), t});
}

bool Log::contains(std::string_view fragment) const { return count(fragment) > 0; }

size_t Log::count(std::string_view fragment) const {
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace tarrow
