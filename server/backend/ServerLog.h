#pragma once
// The server's log: request threads write to it at once, so every write is serialised.
// Lines are kept (bounded) for tests and mirrored to standard error when asked, stamped with
// the seconds since start.
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

namespace tarrow::backend {

class ServerLog {
 public:
  explicit ServerLog(bool echo = false) : log_("backend") {
    log_.setEcho(echo);
    log_.setCapacity(10000);
    log_.setTimeSource(&uptime_);
  }
  void write(LogLevel level, std::string text) {
    std::lock_guard lock(mutex_);
    uptime_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    log_.write(level, std::move(text));
  }
  void info(std::string text) { write(LogLevel::Info, std::move(text)); }
  void warning(std::string text) { write(LogLevel::Warning, std::move(text)); }
  void error(std::string text) { write(LogLevel::Error, std::move(text)); }
  std::vector<LogLine> lines() const {
    std::lock_guard lock(mutex_);
    return log_.lines();
  }

 private:
  mutable std::mutex mutex_;
  Log log_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  double uptime_ = 0;  ///< seconds since the server started, stamped on each line
};

}  // namespace tarrow::backend
