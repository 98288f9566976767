/*
 * Starts a server program with fork and exec, sends its output to a log file and polls that file
 * until a ready text appears, the child ends or time runs out. The process id is the state that
 * start() and stop() share: it is positive while a child is owned and goes back to -1 once the
 * child has been reaped. The free functions at the end find programs and ports for such children.
 */
#include "app/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace tarrow::app {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text.
std::string readAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Whether the child has ended (reaped here).
bool ended(pid_t pid) {
  // WNOHANG makes this a poll: waitpid gives 0 while the child runs. After a true result the id
  // may be reused by the system, so callers must forget it.
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

ChildProcess::~ChildProcess() { stop(); }

std::string ChildProcess::start(const fs::path& program, const std::vector<std::string>& args, const fs::path& logFile,
                                const std::string& readyText, double readySeconds) {
  stop();
  logFile_ = logFile;
  announced_.clear();
  // The argument strings are complete before pointers into them are taken, as a later reallocation
  // would leave those dangling. All of it is built before the fork because the child must not
  // allocate.
  std::vector<std::string> all{program.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Truncating keeps a ready text from an earlier run from matching. The descriptor itself closes
  // on exec, while the dup2 copies stay open in the program.
  int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (log < 0) return "cannot write " + logFile.string();
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec in a process with threads.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);  // the owner died before the line above
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and stream buffers copied from
    // the parent.
    _exit(127);
  }
  ::close(log);
  if (pid < 0) return "cannot start " + program.string();
  pid_ = pid;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(readySeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string text = readAll(logFile_);
    if (auto at = text.find(readyText); at != std::string::npos) {
      auto from = at + readyText.size();
      // The line must be complete, or a half-written announcement would be kept. With the ready
      // text "serving ", the line "serving X" announces X.
      if (auto eol = text.find('\n', from); eol != std::string::npos) {
        announced_ = text.substr(from, eol - from);
        return {};
      }
    }
    if (ended(pid_)) {
      // Already reaped, so a later stop() must not signal this id.
      pid_ = -1;
      return program.filename().string() + " ended at its start: " + lastLogLine();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Taken before stop(), since the child may log more while shutting down.
  std::string why = program.filename().string() + " was not ready in time: " + lastLogLine();
  stop();
  return why;
}

void ChildProcess::stop() {
  // Also guards kill(), for which 0 and -1 mean whole groups of processes.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!ended(pid_)) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

std::string ChildProcess::lastLogLine() const {
  std::istringstream lines(readAll(logFile_));
  std::string line, last = "(nothing in its log)";
  while (std::getline(lines, line))
    if (!line.empty()) last = line;
  return last;
}

fs::path siblingProgram(const std::string& name) {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path() / name;
}

fs::path programOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty entry in PATH means the current folder.
    fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

int freeLoopbackPort(bool udp) {
  int fd = socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // The port is still 0 here, which asks the system to choose one; getsockname then tells which.
  // Closing the socket frees the port for the child to bind.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

}  // namespace tarrow::app
