#pragma once
// A real tarrow-rooms process on a free loopback UDP port, started for a test and stopped
// (SIGTERM) when the fixture goes. TARROW_ROOMS_BIN names the program; by default it sits
// in the build folder above the test binary.
#include <filesystem>
#include <string>

#include <sys/types.h>

namespace tarrow::test {

class RoomsProcess {
 public:
  RoomsProcess();
  ~RoomsProcess();
  RoomsProcess(const RoomsProcess&) = delete;
  RoomsProcess& operator=(const RoomsProcess&) = delete;

  /// True once the server logged that it serves.
  bool ready() const { return ready_; }
  const std::string& address() const { return address_; }
  /// What the server wrote to standard error so far.
  std::string log() const;

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
  std::string address_;
  std::filesystem::path logFile_;
};

}  // namespace tarrow::test
