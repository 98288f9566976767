#pragma once
// A plain TCP connection to the backend for requests no HTTP library would send: partial,
// malformed or oversized ones. Every read gives up after a few seconds, so a server that
// never answers fails the test instead of hanging it.
#include <map>
#include <string>
#include <string_view>

namespace tarrow::backend::testing {

struct RawAnswer {
  int status = 0;  ///< 0: the connection closed (or timed out) before an answer
  std::map<std::string, std::string> headers;  ///< names in lower case
  std::string body;
};

class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }
  /// False once the server closed the connection (or reset it).
  bool send(std::string_view bytes);
  /// The next answer on the connection.
  RawAnswer answer();
  /// Whether an answer (or the close) is waiting to be read, after at most `ms` milliseconds.
  bool readable(int ms);
  /// True when the server closed the connection: a read ends without data.
  bool closedByServer();

 private:
  int fd_ = -1;
  std::string buffered_;
};

}  // namespace tarrow::backend::testing
