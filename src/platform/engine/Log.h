#pragma once
// The device's log: every line is kept so tests can read what happened, and mirrored
// to standard error when the program asks for it.
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace tarrow {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
  double time;  ///< game seconds at which it was written
};

class Log {
 public:
  explicit Log(std::string device = {}) : device_(std::move(device)) {}

  void write(LogLevel level, std::string text);
  void info(std::string text) { write(LogLevel::Info, std::move(text)); }
  void warning(std::string text) { write(LogLevel::Warning, std::move(text)); }
  void error(std::string text) { write(LogLevel::Error, std::move(text)); }

  template <class... A>
  void infof(fmt::format_string<A...> f, A&&... a) { info(fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  void warningf(fmt::format_string<A...> f, A&&... a) { warning(fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  void errorf(fmt::format_string<A...> f, A&&... a) { error(fmt::format(f, std::forward<A>(a)...)); }

  const std::vector<LogLine>& lines() const { return lines_; }
  /// True when some line contains the fragment.
  bool contains(std::string_view fragment) const;
  size_t count(std::string_view fragment) const;
  void clear() { lines_.clear(); }

  void setEcho(bool echo) { echo_ = echo; }
  void setTimeSource(const double* now) { now_ = now; }
  /// Lines beyond this many are dropped from the front (a long-running program keeps the tail).
  void setCapacity(size_t lines) { capacity_ = lines; }

 private:
  std::string device_;
  std::vector<LogLine> lines_;
  bool echo_ = false;
  const double* now_ = nullptr;
  size_t capacity_ = 100000;
};

}  // namespace tarrow
