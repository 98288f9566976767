#pragma once
// The programs of the build run as a person runs them: one to its end with its output kept,
// or a server in the background that is stopped (SIGTERM) when the fixture goes.
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tarrow::test {

struct ProgramRun {
  int exitCode = -1;  ///< -1: killed by the guard or not started
  std::string out, err;
};

/// A program beside the test binaries' folder ("tarrow-backend", "tarrow-rooms") or the client.
std::filesystem::path buildProgram(const std::string& name);

/// Runs the program to its end (a guard kills it after `guardSeconds`).
ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      int guardSeconds = 280);

class BackgroundProgram {
 public:
  /// Starts the program and waits until its log holds `readyText`; the text after it up to
  /// the end of that line is kept as `announced()` (a URL, an address).
  BackgroundProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::string& readyText);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool ready() const { return !announced_.empty(); }
  const std::string& announced() const { return announced_; }
  std::string log() const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path logFile_;
  std::string announced_;
};

}  // namespace tarrow::test
