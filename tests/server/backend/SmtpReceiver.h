#pragma once
// A minimal SMTP receiver on a loopback port for one test: it takes one session at a time,
// answers the commands a mail client sends and keeps each message's envelope and data.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarrow::backend::testing {

class SmtpReceiver {
 public:
  struct Message {
    std::string from, to, data;
  };
  SmtpReceiver();  ///< listens at once
  ~SmtpReceiver();
  int port() const { return port_; }
  std::vector<Message> messages() const;

 private:
  void serve();
  void session(int client);

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Message> messages_;
};

}  // namespace tarrow::backend::testing
