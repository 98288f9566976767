/*
 * Opens a blocking TCP socket to the loopback address, sends bytes exactly as given and cuts HTTP
 * answers out of what returns. A read may take in more than the current answer, so the surplus
 * stays in buffered_, which readable() and closedByServer() check before they touch the socket.
 */
#include "RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace tarrow::backend::testing {

RawConnection::RawConnection(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  // Ten seconds per socket call. Set before connect(), which on Linux is bounded by the send limit
  // too.
  timeval limit{10, 0};
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an error return; otherwise SIGPIPE would end the test process.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool RawConnection::readable(int ms) {
  if (!buffered_.empty()) return true;
  pollfd p{fd_, POLLIN, 0};
  // poll() also reports a hang-up or error that wasn't asked for, so a close counts as readable.
  return ::poll(&p, 1, ms) > 0;
}

bool RawConnection::closedByServer() {
  char c;
  return buffered_.empty() && ::recv(fd_, &c, 1, 0) <= 0;
}

RawAnswer RawConnection::answer() {
  RawAnswer a;
  auto fill = [&] {
    char chunk[4096];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffered_.append(chunk, static_cast<size_t>(n));
    return true;
  };
  size_t end;
  // Searches the whole buffer after each read, so a blank line split between two chunks is still
  // found.
  while ((end = buffered_.find("\r\n\r\n")) == std::string::npos)
    if (!fill()) return a;
  std::string head = buffered_.substr(0, end);
  buffered_.erase(0, end + 4);
  if (head.size() < 12) return a;
  // "HTTP/1.1 " takes 9 characters and the status 3 more, hence the minimum of 12 above.
  int status = std::atoi(head.c_str() + 9);
  // Starts at the first line break, which skips the status line.
  for (size_t at = head.find("\r\n"); at != std::string::npos;) {
    size_t next = head.find("\r\n", at + 2);
    std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
    at = next;
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    a.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
  }
  size_t length = a.headers.count("content-length") ? std::stoul(a.headers["content-length"]) : 0;
  while (buffered_.size() < length)
    if (!fill()) return a;
  a.body = buffered_.substr(0, length);
  buffered_.erase(0, length);
  // Set last: an answer whose body was cut off keeps status 0.
  a.status = status;
  return a;
}

}  // namespace tarrow::backend::testing
