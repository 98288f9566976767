#include "server/backend/HttpServer.h"

// Beast speaks std::string_view; <utility> first, which this Asio needs and does not include.
#define BOOST_BEAST_USE_STD_STRING_VIEW
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tarrow::backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr size_t kReadChunk = 4096;  // a request fits; an idle connection holds no more than this

/// A Beast body that hands each received body byte straight to a FormParser.
struct FormBody {
  struct value_type {
    FormParser form;
    size_t maxFieldBytes = 0, maxFields = 0;
  };
  class reader {
   public:
    // Beast builds the reader with the parser, before the header has arrived.
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>& header, value_type& body)
        : contentType_([&header] { return std::string_view(header[http::field::content_type]); }), body_(body) {}
    void init(const boost::optional<std::uint64_t>&, error_code& ec) {
      body_.form.start(contentType_(), body_.maxFieldBytes, body_.maxFields);
      ec = {};
    }
    template <class Buffers>
    size_t put(const Buffers& buffers, error_code& ec) {
      size_t used = 0;
      for (auto b : beast::buffers_range_ref(buffers)) {
        if (!body_.form.feed(std::string_view(static_cast<const char*>(b.data()), b.size()))) {
          ec = http::error::bad_value;  // the FormParser says why
          return used;
        }
        used += b.size();
      }
      ec = {};
      return used;
    }
    void finish(error_code& ec) {
      ec = {};
      if (!body_.form.finish()) ec = http::error::bad_value;
    }

   private:
    std::function<std::string_view()> contentType_;
    value_type& body_;
  };
};

using Parser = http::request_parser<FormBody>;

const char* reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 417: return "Expectation Failed";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
  }
}

std::string serialise(const HttpAnswer& a, bool keepAlive) {
  std::string out;
  out.reserve(160 + a.body.size());
  out += "HTTP/1.1 ";
  out += std::to_string(a.status);
  out += ' ';
  out += reason(a.status);
  out += "\r\nContent-Type: ";
  out += a.contentType;
  out += "\r\nContent-Length: ";
  out += std::to_string(a.body.size());
  if (a.retryAfterSeconds > 0) out += "\r\nRetry-After: " + std::to_string(a.retryAfterSeconds);
  out += keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
  out += a.body;
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return beast::iequals(a, b);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

/// What the server keeps of a connection of either kind (plain or TLS).
class ConnectionBase {
 public:
  /// How readily a connection gives up its place to a newcomer when the server is full: one
  /// still sending its header goes first, then the longest idle keep-alive one; one with a
  /// request in flight never does.
  struct Standing {
    int rank = 0;         ///< 2: header unfinished, 1: idle, 0: busy
    int64_t since = 0;    ///< steady-clock ticks since it entered that phase
  };
  virtual ~ConnectionBase() = default;
  virtual Standing standing() const = 0;
  /// On a stop: a connection without a complete request closes now, a busy one after its answer.
  virtual void closeIfIdle() = 0;
  virtual void close() = 0;
  virtual asio::any_io_executor executor() = 0;
};

using TlsStream = asio::ssl::stream<tcp::socket>;
tcp::socket& lowest(tcp::socket& s) { return s; }
tcp::socket& lowest(TlsStream& s) { return s.next_layer(); }

struct HttpServer::State {
  HttpLimits limits;
  ServerLog& log;
  Handler handler;
  // Declared before the contexts: a connection still queued in a context at destruction
  // checks itself out of these when the context drops it.
  mutable std::mutex mutex;  // guards the three below
  std::unordered_map<ConnectionBase*, std::weak_ptr<ConnectionBase>> open;
  std::unordered_map<std::string, size_t> perAddress;
  std::unordered_map<ConnectionBase*, std::string> addresses;  ///< of each open connection
  std::atomic<size_t> openCount{0};  ///< open.size(), read without the lock
  std::atomic<uint64_t> evicted{0};  ///< connections closed to make room for a newcomer
  std::atomic<uint64_t> refusedPerAddress{0}, refusedTotal{0};  ///< newcomers turned away, by the cap
  std::atomic<bool> draining{false};
  std::atomic<size_t> nextContext{0};
  std::vector<std::unique_ptr<asio::io_context>> contexts;  // one per network thread
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  std::vector<std::thread> threads;
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::ssl::context> tls;  ///< set for an HTTPS listener

  State(HttpLimits l, ServerLog& g, Handler h) : limits(l), log(g), handler(std::move(h)) {}

  /// Counts the connection in; false when a limit says no. At the total cap a connection that
  /// holds its place without a request in flight is closed to make room.
  bool admit(ConnectionBase* c, const std::weak_ptr<ConnectionBase>& weak, const std::string& address) {
    std::lock_guard lock(mutex);
    size_t& mine = perAddress[address];
    bool overAddress = mine >= limits.connectionsPerAddress;
    if (overAddress || (open.size() >= limits.connections && !evictOneHeld())) {
      ++(overAddress ? refusedPerAddress : refusedTotal);
      if (mine == 0) perAddress.erase(address);
      return false;
    }
    ++mine;
    open.emplace(c, weak);
    addresses[c] = address;
    openCount = open.size();
    return true;
  }
  void release(ConnectionBase* c, const std::string& address) {
    std::lock_guard lock(mutex);
    releaseHeld(c, address);
  }
  void releaseHeld(ConnectionBase* c, const std::string& address) {
    if (open.erase(c) == 0) return;
    openCount = open.size();
    addresses.erase(c);
    if (auto it = perAddress.find(address); it != perAddress.end() && --it->second == 0) perAddress.erase(it);
  }
  /// Closes the connection that most readily gives up its place; false when every one is busy.
  bool evictOneHeld() {
    ConnectionBase* victim = nullptr;
    ConnectionBase::Standing best;
    for (auto& [raw, weak] : open) {
      if (weak.expired()) continue;
      auto st = raw->standing();
      if (st.rank > best.rank || (st.rank == best.rank && st.rank > 0 && st.since < best.since)) {
        victim = raw;
        best = st;
      }
    }
    if (!victim) return false;
    auto held = open[victim].lock();
    if (!held) return false;
    releaseHeld(victim, addresses[victim]);
    ++evicted;
    // The last reference must not die here: its destructor takes the lock this thread holds.
    auto executor = held->executor();
    asio::post(executor, [held = std::move(held)] { held->close(); });
    return true;
  }
  /// Above three quarters of the total cap, kept-alive connections wait a tenth as long.
  double idleSeconds() const {
    bool crowded = openCount.load(std::memory_order_relaxed) * 4 > limits.connections * 3;
    return crowded ? std::max(1.0, limits.idleSeconds / 10) : limits.idleSeconds;
  }
  std::vector<std::shared_ptr<ConnectionBase>> connections() {
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<ConnectionBase>> out;
    for (auto& [raw, weak] : open)
      if (auto c = weak.lock()) out.push_back(std::move(c));
    return out;
  }
  void accept();
};

/// One client connection, served on one network thread: read one request, hand it over, write
/// its answer, and again while the client keeps the connection. `Stream` is a TCP socket or a
/// TLS stream over one.
template <class Stream>
class Connection : public ConnectionBase, public std::enable_shared_from_this<Connection<Stream>> {
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;
  using std::enable_shared_from_this<Connection<Stream>>::shared_from_this;

 public:
  template <class... TlsContext>
  Connection(HttpServer::State& server, tcp::socket socket, TlsContext&... tls)
      : server_(server), socket_(std::move(socket), tls...), timer_(socket_.get_executor()),
        buffer_(server.limits.headerBytes + kReadChunk) {}
  ~Connection() override {
    if (admitted_) server_.release(this, address_);
  }

  void start() {
    error_code ec;
    auto peer = lowest(socket_).remote_endpoint(ec);
    if (ec) return;
    address_ = peer.address().to_string();
    lowest(socket_).set_option(tcp::no_delay(true), ec);
    if constexpr (!kTls) lowest(socket_).non_blocking(true, ec);  // request threads write without waiting
    if (!server_.admit(this, std::weak_ptr<ConnectionBase>(this->weak_from_this()), address_)) {
      server_.log.warning("refused a connection from " + address_ + ": too many connections");
      if constexpr (kTls) return close();  // no handshake for a connection that is not served
      else return answerAndClose({503, "too many connections\n", "text/plain; charset=UTF-8", 1});
    }
    admitted_ = true;
    if constexpr (kTls) {
      waitIn(Phase::Header);  // the handshake counts as part of the first request's header
      arm(server_.limits.headerSeconds);
      socket_.async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](error_code ec) {
        if (self->phase_ == Phase::Closed) return;
        if (ec) return self->close();
        self->awaitRequest();
      });
    } else {
      awaitRequest();
    }
  }

  void closeIfIdle() override {
    std::lock_guard lock(handoff_);
    if (phase_ == Phase::Idle || phase_ == Phase::Header) closeHeld();
  }
  void close() override {
    std::lock_guard lock(handoff_);
    closeHeld();
  }
  asio::any_io_executor executor() override { return socket_.get_executor(); }
  Standing standing() const override {
    Phase p = phase_;
    return {p == Phase::Header ? 2 : p == Phase::Idle ? 1 : 0, since_};
  }

 private:
  enum class Phase { Idle, Header, Body, Handling, Writing, Closing, Closed };

  /// Enters a phase in which the connection waits on its client.
  void waitIn(Phase p) {
    since_ = std::chrono::steady_clock::now().time_since_epoch().count();
    phase_ = p;
  }

  void closeHeld() {
    phase_ = Phase::Closed;
    error_code ec;
    timer_.cancel();
    lowest(socket_).shutdown(tcp::socket::shutdown_both, ec);
    lowest(socket_).close(ec);
  }

  void arm(double seconds) {
    timer_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds)));
    timer_.async_wait([self = shared_from_this(), armed = ++armed_](error_code ec) {
      if (!ec && armed == self->armed_) self->timedOut();
    });
  }
  void disarm() {
    ++armed_;
    timer_.cancel();
  }

  void timedOut() {
    switch (phase_) {
      case Phase::Idle: return close();  // a kept-alive connection nobody uses
      case Phase::Header:
      case Phase::Body:
        server_.log.warning("request from " + address_ + " timed out before it was complete");
        return answerAndClose({408, "request timeout\n"});
      default: return close();  // an answer the client will not read, or the last drain
    }
  }

  void awaitRequest() {
    newParser();
    if (server_.draining) return close();
    if (buffer_.size() > 0) {  // a pipelined request already arrived
      waitIn(Phase::Header);
      arm(server_.limits.headerSeconds);
      return parse();
    }
    waitIn(Phase::Idle);
    arm(server_.idleSeconds());
    read();
  }

  void newParser() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.limits.headerBytes));
    parser_->body_limit(server_.limits.bodyBytes);
    parser_->eager(true);
    parser_->get().body().maxFieldBytes = server_.limits.fieldBytes;
    parser_->get().body().maxFields = server_.limits.fieldCount;
    scanned_ = 0;
    lines_ = 0;
  }

  void read() {
    if (buffer_.size() >= buffer_.max_size()) return refuse(431, "request header too large");
    size_t room = std::min(kReadChunk, buffer_.max_size() - buffer_.size());
    socket_.async_read_some(buffer_.prepare(room), [self = shared_from_this()](error_code ec, size_t n) {
      self->received(ec, n);
    });
  }

  void received(error_code ec, size_t n) {
    if (phase_ == Phase::Closed) return;
    if (ec) return close();
    buffer_.commit(n);
    if (phase_ == Phase::Idle) {
      waitIn(Phase::Header);
      arm(server_.limits.headerSeconds);
    }
    parse();
  }

  /// Header lines Beast would accept but this server refuses: NUL bytes, folded lines, and more
  /// lines than the limit. The header bytes stay in the buffer until the header is complete.
  bool checkHeaderBytes() {
    auto data = static_cast<const char*>(buffer_.data().data());
    size_t size = buffer_.size();
    for (; scanned_ < size; ++scanned_) {
      char c = data[scanned_];
      if (c == '\0') return refuse(400, "NUL byte in the header"), false;
      if (c != '\n') continue;
      if (scanned_ + 1 >= size) break;  // look at the next byte once it arrives
      char next = data[scanned_ + 1];
      if ((next == ' ' || next == '\t') && lines_ > 0) return refuse(400, "folded header line"), false;
      if (++lines_ > server_.limits.headerCount + 1) return refuse(431, "too many header lines"), false;
      if (next == '\r' || next == '\n') {  // the empty line: the body starts after it
        scanned_ = size;
        break;
      }
    }
    return true;
  }

  void parse() {
    while (buffer_.size() > 0) {
      bool headerDone = parser_->is_header_done();
      if (!headerDone && !checkHeaderBytes()) return;
      error_code ec;
      size_t used = parser_->put(buffer_.data(), ec);
      buffer_.consume(used);
      bool failed = ec && ec != http::error::need_more;
      if (!headerDone && !failed && parser_->is_header_done()) {
        scanned_ = 0;
        if (!headerAccepted()) return;
      }
      if (ec == http::error::need_more) break;
      if (ec) return parseFailed(ec);
      if (parser_->is_done()) return dispatch();
      if (used == 0) break;
    }
    read();
  }

  bool headerAccepted() {
    const auto& req = parser_->get();
    size_t lengths = 0;
    for (const auto& f : req)
      if (f.name() == http::field::content_length) ++lengths;
    if (lengths > 1) return refuse(400, "more than one Content-Length"), false;
    if (req.count(http::field::transfer_encoding) &&
        (req.count(http::field::transfer_encoding) > 1 ||
         !equalsNoCase(trim(req[http::field::transfer_encoding]), "chunked")))
      return refuse(400, "unsupported transfer encoding"), false;
    if (req.count(http::field::content_encoding) &&
        !equalsNoCase(trim(req[http::field::content_encoding]), "identity"))
      return refuse(415, "compressed request bodies are not accepted"), false;
    if (req.version() != 10 && req.version() != 11) return refuse(505, "unsupported HTTP version"), false;
    if (auto expect = req.find(http::field::expect); expect != req.end()) {
      if (!equalsNoCase(trim(expect->value()), "100-continue")) return refuse(417, "unsupported expectation"), false;
      if (!parser_->is_done()) {
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        error_code ignored;
        asio::write(socket_, asio::buffer(kContinue), ignored);  // a few bytes into an empty send buffer
      }
    }
    phase_ = Phase::Body;
    arm(server_.limits.bodySeconds);
    return true;
  }

  void parseFailed(error_code ec) {
    const auto& form = parser_->get().body().form;
    if (ec == http::error::bad_value && form.failure() != FormParser::Failure::None) {
      switch (form.failure()) {
        case FormParser::Failure::FieldTooLong: return answerAndClose({413, "field too long: " + form.failedField()});
        case FormParser::Failure::TooManyFields: return answerAndClose({413, "too many fields"});
        default: return refuse(400, "malformed form body");
      }
    }
    if (ec == http::error::body_limit) return answerAndClose({413, "request body too large"});
    if (ec == http::error::header_limit) return refuse(431, "request header too large");
    refuse(400, ec.message());
  }

  /// Answers a request that broke the protocol or a header limit, logged with the client
  /// address (and never the target, which may carry an account code).
  void refuse(int status, const std::string& why) {
    server_.log.warning("bad request from " + address_ + ": " + why);
    answerAndClose({status, why + "\n"});
  }

  void dispatch() {
    disarm();
    phase_ = Phase::Handling;
    auto& msg = parser_->get();
    HttpRequest request;
    request.address = address_;
    if (auto f = msg.find("X-Forwarded-For"); f != msg.end()) request.forwardedFor = std::string(f->value());
    request.method = msg.method() == http::verb::get    ? HttpRequest::Method::Get
                     : msg.method() == http::verb::post ? HttpRequest::Method::Post
                                                        : HttpRequest::Method::Other;
    std::string_view target = msg.target();
    auto question = target.find('?');
    request.path = std::string(target.substr(0, question));
    request.fields = std::move(msg.body().form.fields());
    if (question != std::string_view::npos) {
      FormParser query;
      query.startUrlEncoded(server_.limits.fieldBytes, server_.limits.fieldCount);
      if (!query.feed(target.substr(question + 1)) || !query.finish()) {
        if (query.failure() == FormParser::Failure::FieldTooLong)
          return answerAndClose({413, "field too long: " + query.failedField()});
        return answerAndClose({413, "too many fields"});
      }
      for (auto& [name, value] : query.fields()) request.fields.emplace(name, std::move(value));
    }
    keepAlive_ = msg.keep_alive();
    server_.handler(std::move(request),
                    [self = shared_from_this()](HttpAnswer answer) { self->answered(std::move(answer)); });
  }

  /// Runs on the request thread. A plain kept-alive connection with nothing more to read writes
  /// its answer from here and waits for its next request: handing the answer back to the network
  /// thread would cost a wake-up of that thread per request. Everything else goes back to it.
  /// The network thread leaves the connection alone while it is handled (only a stop's close
  /// may come in, and `handoff_` keeps that out).
  void answered(HttpAnswer answer) {
    if constexpr (!kTls) {
      std::unique_lock lock(handoff_);
      if (phase_ == Phase::Handling && keepAlive_ && buffer_.size() == 0 && !server_.draining) {
        out_ = serialise(answer, true);
        error_code ec;
        size_t sent = lowest(socket_).write_some(asio::buffer(out_), ec);
        if (!ec && sent == out_.size()) {
          newParser();
          waitIn(Phase::Idle);
          arm(server_.idleSeconds());
          read();
          return;
        }
        phase_ = Phase::Writing;
        asio::post(executor(), [self = shared_from_this(), sent, ec] { self->writeRest(sent, ec); });
        return;
      }
    }
    asio::post(executor(), [self = shared_from_this(), answer = std::move(answer)]() mutable {
      self->write(std::move(answer));
    });
  }

  /// What the request thread could not write at once.
  void writeRest(size_t sent, error_code ec) {
    if (phase_ == Phase::Closed) return;
    if (ec && ec != asio::error::would_block && ec != asio::error::try_again) return close();
    if (ec) sent = 0;
    arm(server_.limits.writeSeconds);
    asio::async_write(socket_, asio::buffer(out_) + sent, [self = shared_from_this()](error_code ec, size_t) {
      if (ec || self->phase_ == Phase::Closed) return self->close();
      self->awaitRequest();
    });
  }

  void write(HttpAnswer answer) {
    if (phase_ == Phase::Closed) return;
    bool keep = keepAlive_ && !server_.draining;
    phase_ = Phase::Writing;
    out_ = serialise(answer, keep);
    arm(server_.limits.writeSeconds);
    asio::async_write(socket_, asio::buffer(out_), [self = shared_from_this(), keep](error_code ec, size_t) {
      if (ec || self->phase_ == Phase::Closed) return self->close();
      if (!keep) return self->finishClose();
      self->awaitRequest();
    });
  }

  /// Answers and closes. What the client still sends is read and dropped for a moment (up to
  /// `drainBytes`), so it gets to read the answer instead of a connection reset.
  void answerAndClose(HttpAnswer answer) {
    disarm();
    phase_ = Phase::Writing;
    out_ = serialise(answer, false);
    arm(server_.limits.writeSeconds);
    asio::async_write(socket_, asio::buffer(out_), [self = shared_from_this()](error_code ec, size_t) {
      if (ec || self->phase_ == Phase::Closed) return self->close();
      self->finishClose();
    });
  }

  void finishClose() {
    phase_ = Phase::Closing;
    error_code ec;
    lowest(socket_).shutdown(tcp::socket::shutdown_send, ec);
    buffer_.clear();
    drained_ = 0;
    arm(1.0);
    drain();
  }

  void drain() {
    lowest(socket_).async_read_some(buffer_.prepare(kReadChunk), [self = shared_from_this()](error_code ec, size_t n) {
      if (ec || self->phase_ == Phase::Closed) return self->close();
      self->drained_ += n;
      if (self->drained_ > self->server_.limits.drainBytes) return self->close();
      self->drain();
    });
  }

  HttpServer::State& server_;
  Stream socket_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  std::string address_, out_;
  std::atomic<Phase> phase_{Phase::Idle};  ///< read by a stop's close while a request thread holds it
  std::atomic<uint64_t> armed_{0};          ///< which arm() a timer expiry belongs to
  std::atomic<int64_t> since_{0};           ///< when the current waiting phase began (steady ticks)
  std::mutex handoff_;                       ///< a request thread's write against a stop's close
  size_t scanned_ = 0, lines_ = 0, drained_ = 0;
  bool keepAlive_ = false, admitted_ = false;
};

void HttpServer::State::accept() {
  auto& context = *contexts[nextContext++ % contexts.size()];
  acceptor->async_accept(context, [this](error_code ec, tcp::socket socket) {
    if (!acceptor->is_open() || draining) return;
    if (ec) {
      // Out of descriptors or similar: wait a moment instead of spinning on the error.
      log.warning("accept failed: " + ec.message());
      auto timer = std::make_shared<asio::steady_timer>(acceptor->get_executor(), std::chrono::milliseconds(50));
      timer->async_wait([this, timer](error_code) {
        if (acceptor->is_open() && !draining) accept();
      });
      return;
    }
    auto executor = socket.get_executor();
    asio::post(executor, [this, socket = std::move(socket)]() mutable {
      if (tls) std::make_shared<Connection<TlsStream>>(*this, std::move(socket), *tls)->start();
      else std::make_shared<Connection<tcp::socket>>(*this, std::move(socket))->start();
    });
    accept();
  });
}

HttpServer::HttpServer(HttpLimits limits, ServerLog& log, Handler handler)
    : state_(std::make_shared<State>(limits, log, std::move(handler))) {}

HttpServer::~HttpServer() { stop(); }

int HttpServer::start(const std::string& host, int port, std::string& error, const TlsFiles* tls) {
  auto& s = *state_;
  if (s.acceptor) {
    error = "already started";
    return 0;
  }
  if (tls) {
    error_code ec;
    s.tls.emplace(asio::ssl::context::tls_server);
    s.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                       asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
    s.tls->use_certificate_chain_file(tls->certificate, ec);
    if (!ec) s.tls->use_private_key_file(tls->privateKey, asio::ssl::context::pem, ec);
    if (ec) {
      error = "cannot load the TLS certificate or key: " + ec.message();
      s.tls.reset();
      return 0;
    }
  }
  size_t threads = s.limits.networkThreads;
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  for (size_t i = 0; i < threads; ++i) {
    s.contexts.push_back(std::make_unique<asio::io_context>(1));
    s.guards.push_back(asio::make_work_guard(*s.contexts.back()));
  }
  error_code ec;
  auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
  if (ec) {
    error = "cannot listen on " + host + ": not an IP address";
    return 0;
  }
  tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  s.acceptor.emplace(*s.contexts[0]);
  s.acceptor->open(endpoint.protocol(), ec);
  if (!ec) s.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor->bind(endpoint, ec);
  if (!ec) s.acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
    s.acceptor.reset();
    s.guards.clear();
    s.contexts.clear();
    return 0;
  }
  int bound = s.acceptor->local_endpoint().port();
  s.accept();
  for (auto& context : s.contexts) s.threads.emplace_back([c = context.get()] { c->run(); });
  return bound;
}

HttpServer::Counters HttpServer::counters() const {
  return {state_->refusedPerAddress.load(), state_->refusedTotal.load(), state_->evicted.load()};
}

size_t HttpServer::openConnections() const {
  std::lock_guard lock(state_->mutex);
  return state_->open.size();
}

void HttpServer::stop() {
  auto& s = *state_;
  if (!s.acceptor || s.threads.empty()) return;
  // Stop accepting, and let idle connections go; busy ones close after their answer.
  s.draining = true;
  asio::post(*s.contexts[0], [&s] {
    error_code ec;
    s.acceptor->close(ec);
  });
  for (auto& c : s.connections()) asio::post(c->executor(), [c] { c->closeIfIdle(); });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(s.limits.stopSeconds);
  while (openConnections() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // What is left did not finish in time: close it; the threads end once nothing is pending.
  for (auto& c : s.connections()) asio::post(c->executor(), [c] { c->close(); });
  s.guards.clear();
  for (auto& t : s.threads) t.join();
  s.threads.clear();
}

}  // namespace tarrow::backend
