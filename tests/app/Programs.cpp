/*
 * Starts other programs with posix_spawn, sends their output to scratch files and reads those
 * files back as text, so no pipe has to be drained while a child runs. runProgram polls one child
 * to its end and returns its exit code and output. BackgroundProgram keeps its child for the life
 * of the object and polls its log for the ready line. Both get the child from spawn and reap it
 * with waitpid.
 */
#include "Programs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace tarrow::test {

namespace fs = std::filesystem;

namespace {

// Only makes a name: the pid keeps parallel test processes apart, the random number keeps calls
// within one process apart. The file appears when spawn opens it.
fs::path scratchFile(const std::string& label) {
  std::random_device rd;
  return fs::temp_directory_path() / ("tarrow-" + label + "-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

pid_t spawn(const fs::path& program, const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
  std::vector<std::string> all{program.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `all`, which must stay unchanged until posix_spawn has
  // returned.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

}  // namespace

fs::path buildProgram(const std::string& name) {
  if (name == "tarrow") return TARROW_CLIENT_PROGRAM;
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / name;
}

ProgramRun runProgram(const fs::path& program, const std::vector<std::string>& args, int guardSeconds) {
  fs::path out = scratchFile("out"), err = scratchFile("err");
  ProgramRun run;
  pid_t pid = spawn(program, args, out, err);
  if (pid > 0) {
    // A guard against a hung program, not a measurement.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        // Marks the kill so that exitCode keeps its default of -1; a program ended by another
        // signal fails WIFEXITED and keeps it too.
        status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  }
  run.out = readFile(out);
  run.err = readFile(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

// Only stderr is searched for the ready line. If 10 s pass without it, announced_ stays empty and
// ready() is false, but the child is still stopped by the destructor.
BackgroundProgram::BackgroundProgram(const fs::path& program, const std::vector<std::string>& args,
                                     const std::string& readyText)
    : logFile_(scratchFile("server")) {
  pid_ = spawn(program, args, "/dev/null", logFile_);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
    std::string text = log();
    if (auto at = text.find(readyText); at != std::string::npos) {
      auto from = at + readyText.size();
      auto eol = text.find('\n', from);
      // The line may be half written when the log is read; without its newline it is read again at
      // the next poll.
      if (eol != std::string::npos) {
        announced_ = text.substr(from, eol - from);
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

BackgroundProgram::~BackgroundProgram() {
  // A failed start leaves pid_ at -1, and kill(-1, ...) would signal every process the user may
  // reach.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  fs::remove(logFile_);
}

std::string BackgroundProgram::log() const { return readFile(logFile_); }

}  // namespace tarrow::test
