#pragma once
// A server program this process starts and owns: its output goes to a log file, it is ready
// once the log shows a given text, and it ends with its owner (SIGTERM on stop, and the
// kernel's parent-death signal should the owner die first).
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarrow::app {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// Starts `program` with `args` (standard output and error to `logFile`) and waits up to
  /// `readySeconds` for `readyText` in the log; the rest of that line is kept as `announced()`.
  /// Empty on success, else why not (the child is stopped then).
  std::string start(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::filesystem::path& logFile, const std::string& readyText, double readySeconds = 10);
  /// SIGTERM, then SIGKILL if it has not ended within a few seconds.
  void stop();

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const std::string& announced() const { return announced_; }
  /// The log's last line (what a failed start says).
  std::string lastLogLine() const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path logFile_;
  std::string announced_;
};

/// The program `name` in the folder of this process's own executable (the build or install
/// folder holding `tarrow`, `tarrow-rooms` and `tarrow-backend`).
std::filesystem::path siblingProgram(const std::string& name);

/// `name` found on PATH; empty when it is not installed.
std::filesystem::path programOnPath(const std::string& name);

/// A loopback port nothing is bound to right now (the system picks it); 0 when none is free.
int freeLoopbackPort(bool udp);

}  // namespace tarrow::app
