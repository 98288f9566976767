/*
 * Runs the room server as a child process for the length of a test. The constructor picks a port,
 * spawns the program with its standard error sent to a temporary file, and polls that file until
 * the server reports that it serves. A failed start does not throw: ready() just stays false. pid_
 * is positive only while there is a child to stop, and the destructor relies on that.
 */
#include "RoomsProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarrow::test {

namespace {

/// A UDP port nothing listens on right now (the OS picks it).
int freeUdpPort() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  // Binding to port 0 lets the system choose, and getsockname reads the choice back. Any failure
  // leaves 0, which the constructor takes as "no port" and gives up.
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  if (fd >= 0) close(fd);
  return port;
}

std::filesystem::path program() {
  if (const char* bin = std::getenv("TARROW_ROOMS_BIN")) return bin;
  // For a test binary at /build/tests/x this gives /build/tarrow-rooms.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tarrow-rooms";
}

}  // namespace

RoomsProcess::RoomsProcess() {
  int port = freeUdpPort();
  if (port == 0) return;
  address_ = "127.0.0.1:" + std::to_string(port);
  logFile_ = std::filesystem::temp_directory_path() / ("tarrow-rooms-" + std::to_string(getpid()) + "-" +
                                                       std::to_string(port) + ".log");
  std::string bin = program().string();
  std::vector<std::string> args{bin, "--listen", address_, "--metrics", ""};
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, so `args` must stay unchanged until
  // posix_spawn returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawn(&pid_, bin.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    pid_ = -1;
    return;
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    // This text marks the server's ready line. If its wording changes, each start runs into the 10
    // s limit with ready_ false.
    if (log().find("at most") != std::string::npos) {
      ready_ = true;
      return;
    }
    int status = 0;
    // A child that exits early is reaped here. Resetting pid_ then keeps the destructor from
    // signalling a process id that may belong to another process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

RoomsProcess::~RoomsProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Waiting without WNOHANG makes sure the server has ended before its log file is removed.
    waitpid(pid_, &status, 0);
  }
  if (!logFile_.empty()) std::filesystem::remove(logFile_);
}

std::string RoomsProcess::log() const {
  std::ifstream in(logFile_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tarrow::test
