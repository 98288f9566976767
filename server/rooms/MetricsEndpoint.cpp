/*
 * Serves a room server's counters over HTTP as text that Prometheus can scrape. Each request for
 * /metrics calls the source function given at construction, renders the ServerStats it returns and
 * sends the text, so nothing is cached between scrapes. start() binds the port on the caller's
 * thread and then listens on a thread of its own; stop() ends the listening and joins that thread.
 * The source runs on the HTTP library's threads, so it must be callable from there until stop()
 * returns.
 */
#include "server/rooms/MetricsEndpoint.h"

#include <chrono>

#include <fmt/format.h>
#include <httplib.h>

#include "platform/net/NetAddress.h"

namespace tarrow::rooms {

MetricsEndpoint::MetricsEndpoint(std::function<ServerStats()> source, std::string region)
    : source_(std::move(source)), region_(std::move(region)) {}

// The handler reads members through this, and destroying a joinable std::thread ends the process,
// so the thread is joined before any member goes.
MetricsEndpoint::~MetricsEndpoint() { stop(); }

std::string MetricsEndpoint::render(const ServerStats& s, const std::string& region) {
  std::string out;
  // Appends one metric as its HELP, TYPE and sample lines. With region "eu" and 3 rooms open the
  // sample reads tarrow_rooms_rooms{region="eu"} 3; the doubled braces in the format string print
  // as single ones.
  auto metric = [&](const char* name, const char* type, const char* help, int64_t value) {
    out += fmt::format("# HELP {} {}\n# TYPE {} {}\n{}{{region=\"{}\"}} {}\n", name, help, name, type, name, region, value);
  };
  metric("tarrow_rooms_connections", "gauge", "Connections that have introduced themselves.", s.connections);
  metric("tarrow_rooms_rooms", "gauge", "Rooms open on this server.", s.rooms);
  metric("tarrow_rooms_players_in_rooms", "gauge", "Active players in rooms.", s.playersInRooms);
  metric("tarrow_rooms_inactive_players", "gauge", "Players keeping a place for their time-to-live.", s.inactivePlayers);
  metric("tarrow_rooms_messages_received_total", "counter", "Messages received.", s.messagesIn);
  metric("tarrow_rooms_bytes_received_total", "counter", "Message bytes received.", s.bytesIn);
  metric("tarrow_rooms_messages_sent_total", "counter", "Messages sent (one per recipient).", s.messagesOut);
  metric("tarrow_rooms_bytes_sent_total", "counter", "Message bytes sent (one per recipient).", s.bytesOut);
  metric("tarrow_rooms_connections_dropped_total", "counter", "Connections ended for a fault of the client.", s.connectionsDropped);
  metric("tarrow_rooms_requests_refused_total", "counter", "Requests answered with a refusal.", s.requestsRefused);
  metric("tarrow_rooms_stream_updates_refused_total", "counter", "Stream updates for a view the sender does not own.",
         s.streamUpdatesRefused);
  metric("tarrow_rooms_datagrams_received_total", "counter", "UDP datagrams received.", s.datagramsIn);
  metric("tarrow_rooms_wire_bytes_received_total", "counter", "UDP payload bytes received, transport headers included.", s.wireBytesIn);
  metric("tarrow_rooms_datagrams_sent_total", "counter", "UDP datagrams sent.", s.datagramsOut);
  metric("tarrow_rooms_wire_bytes_sent_total", "counter", "UDP payload bytes sent, transport headers included.", s.wireBytesOut);
  metric("tarrow_rooms_socket_receive_drops_total", "counter", "Datagrams the kernel dropped before the server read them.",
         s.socketReceiveDrops);
  metric("tarrow_rooms_socket_send_calls_total", "counter", "System calls that sent datagrams (a round's datagrams share one).",
         s.socketSendCalls);
  metric("tarrow_rooms_socket_receive_calls_total", "counter", "System calls that read the sockets, including those that found nothing.",
         s.socketReceiveCalls);
  metric("tarrow_rooms_transport_shards", "gauge", "Transport hosts sharing the port, each on a thread of its own.", s.shards);
  metric("tarrow_rooms_shard_connections_most", "gauge", "Connections on the busiest transport shard.", s.shardConnectionsMost);
  metric("tarrow_rooms_shard_slots_most", "gauge", "Peer slots of the widest transport shard (it widens as it fills).",
         s.shardSlotsMost);
  metric("tarrow_rooms_shard_slots_bound", "gauge", "Peer slots one transport shard can never pass.", s.shardSlotsBound);
  metric("tarrow_rooms_sends_dropped_total", "counter", "Messages that could not be sent (too large or refused by the transport).",
         s.sendsDropped);
  metric("tarrow_rooms_hello_refused_total", "counter", "Hellos turned away for a missing, forged or expired identity ticket.",
         s.helloRefused);
  metric("tarrow_rooms_connections_replaced_total", "counter", "Connections ended because the same account connected again.",
         s.connectionsReplaced);
  // Without a directory these series are absent rather than zero, so a directory_up of 0 always
  // means one that is enabled but not answering.
  if (s.directory.enabled) {
    const DirectoryStats& d = s.directory;
    metric("tarrow_rooms_directory_up", "gauge", "1 while the region's directory (Redis) answers.", d.up ? 1 : 0);
    metric("tarrow_rooms_directory_operations_total", "counter", "Round trips to the region's directory.", d.operations);
    metric("tarrow_rooms_directory_failures_total", "counter", "Round trips that found the directory away.", d.failures);
    // A running total: growth of 6000 here while operations grow by 4 means 1500 microseconds per
    // round trip.
    metric("tarrow_rooms_directory_latency_microseconds_sum", "counter", "Time spent in directory round trips.", d.latencyMicrosSum);
    metric("tarrow_rooms_directory_latency_microseconds_max", "gauge", "The slowest directory round trip.", d.latencyMicrosMax);
    metric("tarrow_rooms_directory_registrations_total", "counter", "Times this node registered its rooms in the directory.",
           d.registrations);
    metric("tarrow_rooms_directory_nodes_swept_total", "counter", "Lapsed nodes whose entries this node cleared.", d.nodesSwept);
    metric("tarrow_rooms_redirects_total", "counter", "Clients sent to the node that holds their room.", s.redirects);
  }
  metric("tarrow_rooms_open", "gauge", "1 when no identity ticket secret is set and user IDs are taken on trust.",
         s.open ? 1 : 0);
  return out;
}

bool MetricsEndpoint::start(const std::string& address) {
  auto parsed = net::parseAddress(address);
  if (!parsed) return false;
  http_ = std::make_unique<httplib::Server>();
  // Runs once per scrape; the content type names version 0.0.4 of the Prometheus text format.
  http_->Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(render(source_(), region_), "text/plain; version=0.0.4");
  });
  // Both ways of binding end in one number: the port the OS chose for port 0, the requested port
  // when binding it succeeds, or -1.
  port_ = parsed->port == 0 ? http_->bind_to_any_port(parsed->host) : (http_->bind_to_port(parsed->host, parsed->port) ? parsed->port : -1);
  // Dropping the server here leaves http_ null, so a later stop() has nothing to do.
  if (port_ <= 0) {
    http_.reset();
    return false;
  }
  // listen_after_bind() blocks until the server is stopped, hence the thread. Binding came first,
  // so the caller already has the result and port() is known.
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  return true;
}

void MetricsEndpoint::stop() {
  // Covers an endpoint never started, one that failed to bind and a repeated stop.
  if (!http_) return;
  // The order matters: stopping makes the listening call return, which lets the join finish, and
  // only then can the server that thread was using be destroyed.
  http_->stop();
  if (thread_.joinable()) thread_.join();
  http_.reset();
}

}  // namespace tarrow::rooms
