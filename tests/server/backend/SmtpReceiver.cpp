/*
 * Accepts mail on a loopback port so that a test can read back what a client sent. The constructor
 * binds the port and starts a thread that serves clients one after another; each session answers
 * line by line and stores a message when its data ends. The stored messages are shared between
 * that thread and the test, so both sides reach them under the mutex.
 */
#include "SmtpReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarrow::backend::testing {

SmtpReceiver::SmtpReceiver() {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, 4);
  socklen_t length = sizeof address;
  // The port was left at zero, so the system picked a free one; this reads back which.
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

SmtpReceiver::~SmtpReceiver() {
  shutdown(listener_, SHUT_RDWR);  // wakes accept()
  close(listener_);
  thread_.join();
}

std::vector<SmtpReceiver::Message> SmtpReceiver::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

void SmtpReceiver::serve() {
  for (;;) {
    int client = accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    session(client);
    close(client);
  }
}

void SmtpReceiver::session(int client) {
  auto say = [&](const std::string& line) { return send(client, line.data(), line.size(), MSG_NOSIGNAL) > 0; };
  std::string buffer;
  auto readLine = [&](std::string& line) {
    for (;;) {
      // One recv may bring half a line or several, so the remainder stays in the buffer for the
      // next call.
      if (auto end = buffer.find("\r\n"); end != std::string::npos) {
        line = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        return true;
      }
      char chunk[1024];
      ssize_t n = recv(client, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      buffer.append(chunk, static_cast<size_t>(n));
    }
  };
  Message message;
  say("220 test ESMTP\r\n");
  for (std::string line; readLine(line);) {
    std::string verb = line.substr(0, 4);
    if (verb == "EHLO" || verb == "HELO") say("250 test\r\n");
    else if (verb == "MAIL" || verb == "RCPT") {
      (verb == "MAIL" ? message.from : message.to) = line.substr(line.find(':') + 1);
      say("250 ok\r\n");
    } else if (verb == "DATA") {
      say("354 go on\r\n");
      while (readLine(line) && line != ".") message.data += line + "\n";
      {
        // The message is stored before the "250 queued" reply, so a client that has seen the reply
        // can count on finding it.
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
      }
      say("250 queued\r\n");
    } else if (verb == "QUIT") {
      say("221 bye\r\n");
      return;
    } else say("250 ok\r\n");
  }
}

}  // namespace tarrow::backend::testing
