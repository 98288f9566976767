/*
 * Runs the node's side of a region shared through Redis, with one background thread doing the
 * Redis work as Lua scripts and pipelines. Calls from the core append to two queues under mutex_.
 * The thread swaps the queues out, applies the writes to its mirror, carries them to Redis, then
 * answers the questions, renews the registration and rereads the lobby. Answers and the view
 * travel back under the same mutex. The atomic up_ decides the path: while it is false, writes
 * stay in the mirror and questions are refused at once, until registerAll has written the mirror
 * out again.
 */
#include "server/rooms/RoomDirectory.h"

#include <random>
#include <utility>
#include <regex>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/net/ByteWriter.h"
#include "platform/net/MessageCodec.h"

namespace tarrow::rooms {

using redis::RedisReply;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRetryMs = 500;  ///< how often a node without Redis tries again

// Key layout under the region's prefix: node:N (hash: address, players, rooms; expires), nodes (set),
// name:R (the claim: the holding node), room:R (hash: node, app, order, open, visible,
// players, max, p:KEY for each lobby-listed property), joinable:APP (zset of open, visible,
// not full rooms by creation order), parked:APP (rooms taken out of it while their last places
// are reserved, by when the first of those seats lapses), listing (hash R → node \n app \n encoded listing) and its
// revision listing:rev, noderooms:N and nodeusers:N (what each node wrote), user:U (node \n
// room), seats:R (zset of reserved seats by expiry) and seat:T (room \n user; expires).
constexpr const char* kDropRoom = R"(
local function dropRoom(p, node, name)
  redis.call('SREM', p..'noderooms:'..node, name)
  if redis.call('GET', p..'name:'..name) ~= node then return end
  redis.call('DEL', p..'name:'..name)
  local app = redis.call('HGET', p..'room:'..name, 'app')
  if app then redis.call('ZREM', p..'joinable:'..app, name) redis.call('ZREM', p..'parked:'..app, name) end
  redis.call('DEL', p..'room:'..name, p..'seats:'..name)
  if redis.call('HDEL', p..'listing', name) == 1 then redis.call('INCR', p..'listing:rev') end
end
)";

// Writes a room's entry; ARGV from 4 on: app, order, open, visible, players, max, listing, the
// users whose inactive places it keeps (one per line), then the lobby-listed properties as
// key/value pairs.
constexpr const char* kPutRoomFunction = R"(
local function putRoom(p, node, name, order)
  local app, open, visible, players, max = ARGV[4], ARGV[6], ARGV[7], tonumber(ARGV[8]), tonumber(ARGV[9])
  local key = p..'room:'..name
  redis.call('DEL', key)
  redis.call('HSET', key, 'node', node, 'app', app, 'order', order, 'open', open, 'visible', visible, 'players', players, 'max', max)
  for user in string.gmatch(ARGV[11], '[^\n]+') do redis.call('HSET', key, 'i:'..user, '1') end
  for i = 12, #ARGV, 2 do redis.call('HSET', key, 'p:'..ARGV[i], ARGV[i + 1]) end
  local listed = open == '1' and visible == '1'
  redis.call('ZREM', p..'parked:'..app, name)
  if listed and players < max then redis.call('ZADD', p..'joinable:'..app, order, name)
  else redis.call('ZREM', p..'joinable:'..app, name) end
  if listed then
    redis.call('HSET', p..'listing', name, node..'\n'..app..'\n'..ARGV[10])
    redis.call('INCR', p..'listing:rev')
  elseif redis.call('HDEL', p..'listing', name) == 1 then
    redis.call('INCR', p..'listing:rev')
  end
end
)";

// ARGV: prefix, node, name, then the room as for putRoom (its order is given here). The
// creation order when the name is now this node's (the entry written with it), else 0.
constexpr const char* kClaim = R"(
local p, node, name = ARGV[1], ARGV[2], ARGV[3]
local holder = redis.call('GET', p..'name:'..name)
if holder and holder ~= node then
  if redis.call('EXISTS', p..'node:'..holder) == 1 then return 0 end
  dropRoom(p, holder, name)  -- left by a node whose heartbeat lapsed, not swept yet
end
redis.call('SET', p..'name:'..name, node)
redis.call('SADD', p..'noderooms:'..node, name)
local order = ARGV[5]
if order == '0' then order = tostring(redis.call('INCR', p..'order')) end
putRoom(p, node, name, order)
return tonumber(order)
)";

// ARGV: prefix, node, name, then the room as for putRoom; 0 when the name is no longer this node's.
constexpr const char* kPutRoom = R"(
if redis.call('GET', ARGV[1]..'name:'..ARGV[3]) ~= ARGV[2] then return 0 end
putRoom(ARGV[1], ARGV[2], ARGV[3], ARGV[5])
return 1
)";

// ARGV: prefix, node, name.
constexpr const char* kDropOne = R"(
dropRoom(ARGV[1], ARGV[2], ARGV[3])
return 1
)";

// ARGV: prefix, node, user.
constexpr const char* kDropUser = R"(
local p, node, user = ARGV[1], ARGV[2], ARGV[3]
redis.call('SREM', p..'nodeusers:'..node, user)
local v = redis.call('GET', p..'user:'..user)
if v and string.sub(v, 1, #node + 1) == node..'\n' then redis.call('DEL', p..'user:'..user) end
return 1
)";

// ARGV: prefix, node, force. Clears everything the node wrote; without force only once its
// registration has lapsed.
constexpr const char* kSweep = R"(
local p, node = ARGV[1], ARGV[2]
if ARGV[3] ~= '1' and redis.call('EXISTS', p..'node:'..node) == 1 then return 0 end
for _, name in ipairs(redis.call('SMEMBERS', p..'noderooms:'..node)) do dropRoom(p, node, name) end
for _, user in ipairs(redis.call('SMEMBERS', p..'nodeusers:'..node)) do
  local v = redis.call('GET', p..'user:'..user)
  if v and string.sub(v, 1, #node + 1) == node..'\n' then redis.call('DEL', p..'user:'..user) end
end
redis.call('DEL', p..'noderooms:'..node, p..'nodeusers:'..node, p..'node:'..node)
redis.call('SREM', p..'nodes', node)
return 1
)";

// ARGV: prefix, self, app, user, token, seat ms, mode ('name' then the name, or 'random' then
// the filter's key/value pairs). {'ok', room, node, address, token} or {why}: a seat on
// another node is reserved; one on this node is left for the core to take.
constexpr const char* kReserve = R"(
local p, self, app, user, token, ttl, mode = ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5], tonumber(ARGV[6]), ARGV[7]
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
-- A place kept for the user (inactive, within the room's player time-to-live) takes it back
-- in a full or closed room, as on one server; the room's node checks the account.
local function check(name, random)
  local r = redis.call('HMGET', p..'room:'..name, 'node', 'app', 'open', 'visible', 'players', 'max', 'i:'..user)
  if not r[1] or r[2] ~= app then return 'notfound' end
  local address = redis.call('HGET', p..'node:'..r[1], 'address')
  if not address then return 'notfound' end
  if not random and r[7] then return nil, r[1], address, true end
  if r[3] ~= '1' or (random and r[4] ~= '1') then return 'closed' end
  local seats = p..'seats:'..name
  redis.call('ZREMRANGEBYSCORE', seats, '-inf', now)
  if tonumber(r[5]) + redis.call('ZCARD', seats) >= tonumber(r[6]) then return 'full' end
  return nil, r[1], address, false
end
local function reserve(name, node, address, kept)
  if node == self then return {'ok', name, node, '', ''} end
  if not kept then
    local seats = p..'seats:'..name
    redis.call('ZADD', seats, now + ttl, token)
    redis.call('PEXPIRE', seats, ttl * 2)
    -- Its last place reserved, the room waits outside the random join until a seat lapses
    -- (or its node writes it again), so later joins do not walk past it.
    local r = redis.call('HMGET', p..'room:'..name, 'players', 'max')
    if tonumber(r[1]) + redis.call('ZCARD', seats) >= tonumber(r[2]) then
      redis.call('ZREM', p..'joinable:'..app, name)
      local first = redis.call('ZRANGE', seats, 0, 0, 'WITHSCORES')
      redis.call('ZADD', p..'parked:'..app, first[2], name)
    end
  end
  redis.call('SET', p..'seat:'..token, name..'\n'..user, 'PX', ttl)
  return {'ok', name, node, address, token}
end
if mode == 'name' then
  local why, node, address, kept = check(ARGV[8], false)
  if why then return {why} end
  return reserve(ARGV[8], node, address, kept)
end
-- Rooms whose reserved seats lapsed come back first.
local joinable, parked, from = p..'joinable:'..app, p..'parked:'..app, 0
for _, name in ipairs(redis.call('ZRANGEBYSCORE', parked, '-inf', now)) do
  redis.call('ZREM', parked, name)
  local r = redis.call('HMGET', p..'room:'..name, 'order', 'open', 'visible', 'players', 'max')
  if r[1] and r[2] == '1' and r[3] == '1' and tonumber(r[4]) < tonumber(r[5]) then redis.call('ZADD', joinable, r[1], name) end
end
-- Oldest first, a few at a time: the first room that fits ends the walk.
while true do
  local batch = redis.call('ZRANGE', joinable, from, from + 31)
  if #batch == 0 then return {'none'} end
  for _, name in ipairs(batch) do
    local matches = true
    for i = 8, #ARGV, 2 do
      if redis.call('HGET', p..'room:'..name, 'p:'..ARGV[i]) ~= ARGV[i + 1] then matches = false break end
    end
    if matches then
      local why, node, address = check(name, true)
      if not why then return reserve(name, node, address, false) end
    end
  end
  from = from + 32
end
)";

// ARGV: prefix, token, room, user. 1 when the seat was reserved for that user and is taken now.
constexpr const char* kTakeSeat = R"(
local p, token, room, user = ARGV[1], ARGV[2], ARGV[3], ARGV[4]
if redis.call('GET', p..'seat:'..token) ~= room..'\n'..user then return 0 end
redis.call('DEL', p..'seat:'..token)
redis.call('ZREM', p..'seats:'..room, token)
return 1
)";

// ARGV: prefix, user IDs. For each: '0' (offline) or '1' followed by the room's name.
constexpr const char* kFriends = R"(
local p, out = ARGV[1], {}
for i = 2, #ARGV do
  local v, entry = redis.call('GET', p..'user:'..ARGV[i]), '0'
  if v then
    local cut = string.find(v, '\n', 1, true)
    if cut and redis.call('EXISTS', p..'node:'..string.sub(v, 1, cut - 1)) == 1 then entry = '1'..string.sub(v, cut + 1) end
  end
  out[#out + 1] = entry
end
return out
)";

// The two functions are Lua locals, so a script that calls them must carry their text in the same
// EVAL, ahead of its own. kReserve, kTakeSeat, kFriends and kDropUser call neither and are sent
// without it. Redis runs a script as one unit, so no other node's command falls between its reads
// and writes.
std::string withDrop(const char* script) { return std::string(kDropRoom) + kPutRoomFunction + script; }

// Room properties and join filters both go through this encoding, because kReserve compares them
// as plain strings: a value matches when its encoded bytes are identical.
std::string encodeValue(const net::Value& v) {
  net::ByteWriter w;
  w.value(v);
  return std::string(w.data().begin(), w.data().end());
}

// Wraps the listing in a RoomList message of one room, so the wire codec is reused; decodeListing
// insists on exactly that shape.
std::string encodeListing(const net::RoomListing& listing) {
  net::Bytes bytes = net::encode(net::ServerMessage(net::down::RoomList{{listing}}));
  return std::string(bytes.begin(), bytes.end());
}

// Gives nothing for bytes that don't decode, for another message type, or for a list without
// exactly one room. refreshView then leaves that room out of the lobby.
std::optional<net::RoomListing> decodeListing(const std::string& text) {
  auto m = net::decodeServerMessage({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  if (!m) return std::nullopt;
  auto* list = std::get_if<net::down::RoomList>(&*m);
  if (!list || list->rooms.size() != 1) return std::nullopt;
  return list->rooms.front();
}

// Four draws, each padded to 8 hex digits, give a fixed 32 characters. The token names the seat:T
// key and is the member in seats:R, so two reservations sharing one would overwrite each other.
std::string newToken() {
  static thread_local std::random_device device;
  return fmt::format("{:08x}{:08x}{:08x}{:08x}", device(), device(), device(), device());
}

// Builds the refusal for a question that can't reach Redis. The ticket is copied so that the asker
// can pair the answer with its question, and a search gets the same code as a plain miss.
RegionAnswer unavailable(const RegionAsk& ask) {
  RegionAnswer a;
  a.ticket = ask.ticket;
  a.unavailable = true;
  a.message = "the region's room directory is not answering";
  switch (ask.kind) {
    case RegionAsk::Kind::FindRandomRoom: a.code = net::FailureCode::NoMatchingRoom; break;
    case RegionAsk::Kind::FindRoom:
    case RegionAsk::Kind::TakeSeat: a.code = net::FailureCode::RoomNotFound; break;
    default: a.code = net::FailureCode::LimitExceeded; break;
  }
  return a;
}

}  // namespace

// The checks run in order and the first failure sets the message. Success is judged by `error`
// being empty, so the caller must pass it in empty.
std::unique_ptr<RoomDirectory> RoomDirectory::create(DirectoryOptions options, Log& log, std::string& error) {
  auto url = redis::parseRedisUrl(options.url);
  // Names become parts of Redis keys, and the node's name is also the first field of values split
  // at '\n'. The pattern admits neither ':' nor a newline, so a name can't run into the next part.
  static const std::regex nodeName(R"([A-Za-z0-9_.-]{1,64})");
  if (!url) error = "--directory wants redis://HOST:PORT/N, got " + options.url;
  else if (!std::regex_match(options.node, nodeName)) error = "--node wants a name of letters, digits, '.', '_' or '-', got '" + options.node + "'";
  else if (!std::regex_match(options.region, nodeName)) error = "--region wants a code of letters, digits, '.', '_' or '-'";
  else if (options.publicAddress.empty()) error = "--public wants the HOST:PORT clients reach this node at";
  if (!error.empty()) return nullptr;
  return std::unique_ptr<RoomDirectory>(new RoomDirectory(std::move(options), *url, log));
}

// The initializers read options_, not the parameter, which has been moved from by then. This
// relies on options_ being declared before redis_ and prefix_. Region "sa" gives the prefix
// "tarrow:rooms:sa:", so node n1 registers under "tarrow:rooms:sa:node:n1".
RoomDirectory::RoomDirectory(DirectoryOptions options, redis::RedisUrl url, Log& log)
    : options_(std::move(options)), log_(log), redis_(std::move(url), 1, options_.redisTimeoutMs), prefix_("tarrow:rooms:" + options_.region + ":") {}

RoomDirectory::~RoomDirectory() { stop(); }

void RoomDirectory::start(std::function<void()> wake) {
  // Set before the thread exists, since run() reads it without a lock.
  wake_ = std::move(wake);
  thread_ = std::thread([this] { run(); });
}

void RoomDirectory::stop() {
  {
    // The flag changes under the mutex that the waiting thread checks it with; otherwise the
    // notification could fall between its check and its sleep and be lost.
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  work_.notify_all();
  // The join comes before the sweep: a heartbeat still running after it would register the node
  // again. Writes left in the queue are not sent, as the sweep clears what they would have
  // changed.
  if (thread_.joinable()) thread_.join();
  // Force is "1" because the registration is still live and the script would otherwise return 0.
  // When Redis is down nothing is sent, and the registration runs out by its own expiry.
  if (up_ && call({"EVAL", withDrop(kSweep), "0", prefix_, options_.node, "1"}))
    log_.infof("node '{}' left the region's directory", options_.node);
  up_ = false;
}

// ---- what the core queues ----------------------------------------------------------------

void RoomDirectory::putRoom(const RegionRoom& room) {
  std::lock_guard lock(mutex_);
  // All four kinds of write share one queue, so their order survives: dropping a room and then
  // putting one of the same name leaves the room present.
  writes_.push_back(PutRoom{room});
  work_.notify_one();
}
void RoomDirectory::dropRoom(const std::string& name) {
  std::lock_guard lock(mutex_);
  writes_.push_back(DropRoom{name});
  work_.notify_one();
}
void RoomDirectory::putUser(const std::string& userId, const std::string& room) {
  std::lock_guard lock(mutex_);
  writes_.push_back(PutUser{userId, room});
  work_.notify_one();
}
void RoomDirectory::dropUser(const std::string& userId) {
  std::lock_guard lock(mutex_);
  writes_.push_back(DropUser{userId});
  work_.notify_one();
}
void RoomDirectory::setCounts(int32_t players, int32_t rooms) {
  std::lock_guard lock(mutex_);
  // No wake-up here: the counts wait for the next heartbeat, which sends whatever was set last.
  players_ = players;
  rooms_ = rooms;
}
void RoomDirectory::ask(RegionAsk ask) {
  std::lock_guard lock(mutex_);
  asks_.push_back(std::move(ask));
  work_.notify_one();
}
std::vector<RegionAnswer> RoomDirectory::takeAnswers() {
  std::lock_guard lock(mutex_);
  // Empties the list as it hands it over, so an answer is delivered once; with none waiting the
  // result is empty.
  return std::exchange(answers_, {});
}
RegionView RoomDirectory::view() const {
  std::lock_guard lock(mutex_);
  // Copies the whole view, listings included, under the lock. viewRevision() needs no lock and
  // lets a caller skip the copy when nothing has changed.
  return view_;
}
DirectoryStats RoomDirectory::stats() const {
  // A separate mutex, so recording each Redis call doesn't hold up the core on mutex_.
  std::lock_guard lock(statsMutex_);
  DirectoryStats s = stats_;
  s.enabled = true;
  s.up = up_;
  return s;
}

bool RoomDirectory::waitUntilUp(std::chrono::milliseconds timeout) {
  // Polls every 10 ms. Without start() nothing sets up_, so the call just runs out its time; a
  // time-out of zero returns the present state.
  auto end = Clock::now() + timeout;
  while (!up_ && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return up_;
}

// ---- the directory's thread --------------------------------------------------------------

std::optional<RedisReply> RoomDirectory::call(const std::vector<std::string>& argv) {
  // Empty means that the pipeline failed. A refusal by Redis still comes back as a reply, so
  // callers that depend on the result must also check isError().
  auto replies = callAll({argv});
  if (!replies) return std::nullopt;
  return std::move(replies->front());
}

std::optional<std::vector<RedisReply>> RoomDirectory::callAll(const std::vector<std::vector<std::string>>& commands) {
  auto started = Clock::now();
  auto replies = redis_.pipeline(commands);
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
  {
    std::lock_guard lock(statsMutex_);
    // Counts round trips, not commands: forty writes in one pipeline add one operation, and its
    // latency is that of the whole batch.
    ++stats_.operations;
    if (!replies) ++stats_.failures;
    stats_.latencyMicrosSum += micros;
    stats_.latencyMicrosMax = std::max<int64_t>(stats_.latencyMicrosMax, micros);
  }
  // Reply i belongs to command i. Refusals are logged by command name alone and stay in the
  // result, so one refused command doesn't discard the replies to the others.
  if (replies)
    for (size_t i = 0; i < replies->size(); ++i)
      if ((*replies)[i].isError()) log_.errorf("directory: redis refused {}: {}", commands[i][0], (*replies)[i].text);
  return replies;
}

void RoomDirectory::markDown(const char* what) {
  // The exchange lets just the first failure of an outage through, so there is one warning and one
  // new revision however many calls fail after it.
  if (!up_.exchange(false)) return;
  log_.warningf("directory: redis at {} stopped answering ({}); serving the rooms held here, refusing region-wide requests",
                redis_.where(), what);
  // Takes mutex_, which is not recursive, so callers must not hold it. The listings stay in the
  // view; only its up flag and revision change.
  std::lock_guard lock(mutex_);
  view_.up = false;
  view_.revision = ++revision_;
}

void RoomDirectory::run() {
  auto now = Clock::now();
  // All three are due at once, so the first pass tries to register without waiting out a retry
  // interval.
  nextHeartbeat_ = nextView_ = nextRetry_ = now;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    auto due = up_ ? std::min(nextHeartbeat_, nextView_) : nextRetry_;
    // Queued work ends the wait even while Redis is down, so questions are refused promptly and
    // writes reach the mirror instead of piling up until the next retry.
    work_.wait_until(lock, due, [&] { return stopping_ || !writes_.empty() || !asks_.empty(); });
    if (stopping_) break;
    // Both queues are taken in one locked step and the lock is then released, so the core can go
    // on queueing during Redis calls. Writes are carried out before the questions of the same
    // pass, so a question sees the writes queued ahead of it.
    std::deque<Write> writes = std::exchange(writes_, {});
    std::deque<RegionAsk> asks = std::exchange(asks_, {});
    lock.unlock();

    // The mirror always takes the change: it is what a registration writes afresh.
    for (const Write& w : writes) {
      if (auto* p = std::get_if<PutRoom>(&w)) heldRooms_[p->room.name] = p->room;
      else if (auto* d = std::get_if<DropRoom>(&w)) heldRooms_.erase(d->name);
      else if (auto* u = std::get_if<PutUser>(&w)) heldUsers_[u->userId] = u->room;
      else if (auto* x = std::get_if<DropUser>(&w)) heldUsers_.erase(x->userId);
    }
    now = Clock::now();
    // This pass's writes are not sent separately here, because registerAll writes the whole
    // mirror, which already contains them. Before the retry is due they simply stay in the mirror.
    if (!up_ && now >= nextRetry_) {
      nextRetry_ = now + std::chrono::milliseconds(kRetryMs);
      if (registerAll()) nextHeartbeat_ = nextView_ = now;
    } else if (up_) {
      carryOut({writes.begin(), writes.end()});
    }
    std::vector<RegionAnswer> answered;
    // up_ is read again for each question: once one fails and marks the node down, the rest are
    // refused without each waiting for its own time-out.
    for (const RegionAsk& a : asks) answered.push_back(up_ ? answer(a) : unavailable(a));
    now = Clock::now();
    if (up_ && now >= nextHeartbeat_) {
      // Counted from now, not from the missed deadline, so a slow pass isn't followed by a burst
      // of overdue heartbeats.
      nextHeartbeat_ = now + std::chrono::milliseconds(options_.heartbeatMs);
      heartbeat();
    }
    if (up_ && now >= nextView_) {
      nextView_ = now + std::chrono::milliseconds(options_.viewRefreshMs);
      refreshView();
    }

    lock.lock();
    if (!answered.empty()) {
      for (auto& a : answered) answers_.push_back(std::move(a));
      // wake_ runs unlocked, since it may call takeAnswers(), which locks mutex_. Work queued
      // meanwhile isn't missed, as the wait checks the queues before sleeping.
      lock.unlock();
      if (wake_) wake_();
      lock.lock();
    }
  }
}

bool RoomDirectory::registerAll() {
  // The same address means this node's own earlier registration, so a quick restart goes ahead.
  // With a lifetime of 3000 ms, a node starting from another address is held back until the holder
  // leaves or has missed its renewals for 3 seconds.
  auto holder = call({"HGET", prefix_ + "node:" + options_.node, "address"});
  if (!holder || holder->isError()) return false;
  if (holder->kind == RedisReply::Kind::Text && holder->text != options_.publicAddress) {
    // Two nodes under one name would clear each other's rooms: the later one waits.
    if (!nameClashLogged_)
      log_.errorf("directory: node '{}' is registered from {} already; waiting until it is gone", options_.node, holder->text);
    nameClashLogged_ = true;
    return false;
  }
  nameClashLogged_ = false;
  // What this node left before (a crash, an outage) goes first; then all it holds now.
  if (!call({"EVAL", withDrop(kSweep), "0", prefix_, options_.node, "1"})) return false;
  // Set before the steps below because markDown does nothing while up_ is false, and a failure in
  // them must take the node down again.
  up_ = true;
  // The node's key must exist before its rooms do: kClaim lets another node take over a name whose
  // holder has no such key, and kReserve reports that holder's rooms as not found.
  if (!heartbeat(/*registering=*/true)) return false;
  // A room with a nonzero order keeps its place in the joinable set; one with order 0 gets the
  // next number from the region's counter.
  for (auto& [name, room] : heldRooms_) {
    auto claim = call(roomCommand(kClaim, room));
    if (!claim) return markDown("registering"), false;
    if (claim->integer == 0)
      log_.warningf("directory: room '{}' is held here, but another node claimed its name meanwhile; it stays off the lobby", name);
  }
  std::vector<Write> users;
  for (auto& [user, room] : heldUsers_) users.push_back(PutUser{user, room});
  // Each user becomes two commands in a single pipeline, so 500 users are 1000 commands but one
  // round trip.
  if (!carryOut(users)) return false;
  {
    std::lock_guard lock(statsMutex_);
    ++stats_.registrations;
  }
  log_.infof("directory: node '{}' registered at {} ({} rooms, {} users) with redis at {}", options_.node,
             options_.publicAddress, heldRooms_.size(), heldUsers_.size(), redis_.where());
  return up_;
}

std::vector<std::string> RoomDirectory::roomCommand(const char* script, const RegionRoom& room) const {
  // Visibility is not part of the listing: putRoom stores a listing just for rooms that are both
  // open and visible.
  net::RoomListing listing;
  listing.name = room.name;
  listing.playerCount = room.players;
  listing.maxPlayers = room.maxPlayers;
  listing.isOpen = room.isOpen;
  listing.properties = room.listed;
  // The "0" tells EVAL there are no KEYS, so the rest arrives as ARGV from 1: prefix, node, name,
  // app, order, open, visible, players, max, listing, kept users. The positions must match the
  // scripts. With nobody kept, slot 11 is still sent as an empty string, which keeps the
  // properties starting at 12.
  std::vector<std::string> argv{"EVAL", withDrop(script), "0", prefix_, options_.node, room.name, room.appVersion,
                                std::to_string(room.order), room.isOpen ? "1" : "0", room.isVisible ? "1" : "0",
                                std::to_string(room.players), std::to_string(room.maxPlayers), encodeListing(listing),
                                fmt::format("{}", fmt::join(room.keptFor, "\n"))};
  // Two properties fill ARGV[12] to ARGV[15]; putRoom steps through them in twos, so a key must be
  // followed by its value.
  for (const auto& [key, value] : room.listed) {
    argv.push_back(key);
    argv.push_back(encodeValue(value));
  }
  return argv;
}

bool RoomDirectory::carryOut(const std::vector<Write>& writes) {
  // Written as one pipeline: a burst of changes costs one round trip, not one each.
  std::vector<std::vector<std::string>> commands;
  for (const Write& w : writes) {
    if (auto* p = std::get_if<PutRoom>(&w)) {
      // The script returns 0 and writes nothing when another node holds the name. That reply isn't
      // examined here, so the room stays in the mirror but out of the region.
      commands.push_back(roomCommand(kPutRoom, p->room));
    } else if (auto* d = std::get_if<DropRoom>(&w)) {
      commands.push_back({"EVAL", withDrop(kDropOne), "0", prefix_, options_.node, d->name});
    } else if (auto* u = std::get_if<PutUser>(&w)) {
      // A plain SET, so the node that wrote last owns the user's entry.
      commands.push_back({"SET", prefix_ + "user:" + u->userId, options_.node + "\n" + u->room});
      // Records who wrote the entry; a sweep finds a node's users through this set.
      commands.push_back({"SADD", prefix_ + "nodeusers:" + options_.node, u->userId});
    } else if (auto* x = std::get_if<DropUser>(&w)) {
      // Deletes the entry only if it still starts with this node's name and a newline, so a late
      // drop doesn't erase a user who has since connected to another node.
      commands.push_back({"EVAL", kDropUser, "0", prefix_, options_.node, x->userId});
    }
  }
  // Failed writes are not queued again: the mirror holds their result and the next registration
  // sends it.
  if (!commands.empty() && !callAll(commands)) return markDown("writing"), false;
  return true;
}

bool RoomDirectory::heartbeat(bool registering) {
  int32_t players, rooms;
  {
    std::lock_guard lock(mutex_);
    players = players_;
    rooms = rooms_;
  }
  std::string key = prefix_ + "node:" + options_.node;
  // The order matters to the code below: front() is the HSET reply and back() the member list. The
  // PEXPIRE restarts the lifetime with each beat.
  auto beat = callAll({{"HSET", key, "address", options_.publicAddress, "players", std::to_string(players),
                                "rooms", std::to_string(rooms)},
                               {"PEXPIRE", key, std::to_string(options_.nodeTtlMs)},
                               {"SADD", prefix_ + "nodes", options_.node},
                               {"SMEMBERS", prefix_ + "nodes"}});
  if (!beat) return markDown("heartbeat"), false;
  // HSET returns how many fields are new. A renewal gives 0, while 3 means that the key had gone.
  // While registering, 3 is expected, and the flag keeps registerAll and heartbeat from calling
  // each other without end.
  if (!registering && beat->front().integer == 3) {
    // The registration was gone (this node stalled past its time and was swept, or Redis lost
    // its data): the node's rooms are no longer in the region until it registers again.
    log_.warningf("directory: node '{}' had lapsed out of the region; registering again", options_.node);
    return registerAll();
  }
  std::vector<std::string> others;
  for (const auto& n : beat->back().elements)
    if (n.text != options_.node) others.push_back(n.text);
  std::vector<std::vector<std::string>> reads;
  for (const auto& n : others) reads.push_back({"HMGET", prefix_ + "node:" + n, "players", "rooms"});
  // These totals cover the other nodes only; this node was filtered out of the list above.
  int32_t regionPlayers = 0, regionRooms = 0;
  if (!reads.empty()) {
    auto counts = callAll(reads);
    if (!counts) return markDown("heartbeat"), false;
    for (size_t i = 0; i < others.size(); ++i) {
      const auto& fields = (*counts)[i].elements;
      // HMGET on an expired key gives two nulls, not text, which is how a lapsed node shows. Reply
      // i belongs to others[i].
      if (fields.size() == 2 && fields[0].kind == RedisReply::Kind::Text) {
        regionPlayers += std::atoi(fields[0].text.c_str());
        regionRooms += std::atoi(fields[1].text.c_str());
        continue;
      }
      // Its registration lapsed: it stopped without leaving (killed, cut off). Its rooms go.
      auto swept = call({"EVAL", withDrop(kSweep), "0", prefix_, others[i], "0"});
      // The script checks the registration again itself, so a node that renewed it after the read
      // above gives 0 and keeps its rooms.
      if (swept && swept->integer == 1) {
        log_.warningf("directory: node '{}' stopped renewing its registration; its rooms and users are cleared", others[i]);
        std::lock_guard lock(statsMutex_);
        ++stats_.nodesSwept;
      }
    }
  }
  std::lock_guard lock(mutex_);
  // The revision moves just when something differs, so steady counts don't make readers copy the
  // view again. The first heartbeat after an outage always counts as a change.
  if (!view_.up || view_.players != regionPlayers || view_.rooms != regionRooms) {
    view_.up = true;
    view_.players = regionPlayers;
    view_.rooms = regionRooms;
    view_.revision = ++revision_;
  }
  return true;
}

bool RoomDirectory::refreshView() {
  auto rev = call({"GET", prefix_ + "listing:rev"});
  if (!rev) return markDown("reading the lobby"), false;
  // Scripts raise the counter whenever they change the listing, so an unchanged one saves reading
  // the whole hash.
  if (rev->text == listingRevision_) return true;
  auto all = call({"HGETALL", prefix_ + "listing"});
  if (!all) return markDown("reading the lobby"), false;
  // This revision was read before the listings. A change landing between the two reads leaves an
  // older number here, and the next refresh reads again; the opposite order could record a change
  // that the listings lack.
  listingRevision_ = rev->text;
  std::map<std::string, std::pair<std::string, net::RoomListing>> listings;
  for (size_t i = 0; i + 1 < all->elements.size(); i += 2) {
    const std::string& value = all->elements[i + 1].text;
    // Splits at the first two newlines only, as the encoded listing may contain that byte. For
    // "n1\n2.0\n..." a is 2 and b is 6, so the app is the 3 characters from 3 and the listing
    // starts at 7.
    size_t a = value.find('\n'), b = a == std::string::npos ? a : value.find('\n', a + 1);
    // Malformed entries are skipped, and so are this node's own, so the view lists rooms held
    // elsewhere.
    if (b == std::string::npos || value.compare(0, a, options_.node) == 0 && a == options_.node.size()) continue;
    auto listing = decodeListing(value.substr(b + 1));
    if (listing) listings[all->elements[i].text] = {value.substr(a + 1, b - a - 1), std::move(*listing)};
  }
  std::lock_guard lock(mutex_);
  // Replaced as a whole, so rooms that have left the hash disappear without separate removal.
  view_.listings = std::move(listings);
  view_.revision = ++revision_;
  return true;
}

RegionAnswer RoomDirectory::answer(const RegionAsk& ask) {
  RegionAnswer a;
  a.ticket = ask.ticket;
  switch (ask.kind) {
    case RegionAsk::Kind::ClaimName: {
      auto r = call(roomCommand(kClaim, ask.entry));
      if (!r || r->isError()) return markDown("claiming a name"), unavailable(ask);
      a.ok = r->integer > 0;
      // The order must come back in later writes of this room: kPutRoom stores the value it is
      // given, and that is the room's score in the joinable set.
      a.order = static_cast<uint64_t>(r->integer);
      a.code = net::FailureCode::RoomExists;
      a.message = a.ok ? "" : "a room with that name already exists";
      return a;
    }
    case RegionAsk::Kind::FindRoom:
    case RegionAsk::Kind::FindRandomRoom: {
      // One script serves both. By name it checks a single room, and a user with a kept place gets
      // in even if it is full or closed. At random it walks the joinable set oldest first in
      // batches of 32, ranks 0 to 31, then 32 to 63, until a room matches the filter and has
      // space.
      bool random = ask.kind == RegionAsk::Kind::FindRandomRoom;
      std::vector<std::string> argv{"EVAL", kReserve, "0", prefix_, options_.node, ask.appVersion, ask.userId,
                                    newToken(), std::to_string(options_.seatTtlMs), random ? "random" : "name"};
      if (!random) argv.push_back(ask.room);
      // In random mode the filter starts at ARGV[8]. In name mode that slot holds the room's name,
      // and the script doesn't read what follows.
      for (const auto& [key, value] : ask.filter) {
        argv.push_back(key);
        argv.push_back(encodeValue(value));
      }
      // Reserved seats count as players. With 3 players and a maximum of 4, one seat is granted
      // since 3 + 0 < 4; now 3 + 1 reaches 4, so the room moves from joinable to parked. Reserved
      // at 50000 with a 10000 ms lifetime, it is scored 60000, and a random search from then on
      // may put it back. A further join before that finds it full.
      auto r = call(argv);
      if (!r || r->isError()) return markDown("finding a room"), unavailable(ask);
      const auto& e = r->elements;
      if (e.size() == 5 && e[0].text == "ok") {
        a.ok = true;
        a.room = e[1].text;
        // For a room held here the script reserves nothing and returns an empty address and token.
        a.local = e[2].text == options_.node;
        a.address = e[3].text;
        a.token = e[4].text;
        return a;
      }
      std::string why = e.empty() ? "none" : e[0].text;
      if (random) {
        a.code = net::FailureCode::NoMatchingRoom;
        a.message = "no open room with a free place";
      } else if (why == "full") {
        a.code = net::FailureCode::RoomFull;
        a.message = "the room is full";
      } else if (why == "closed") {
        a.code = net::FailureCode::RoomClosed;
        a.message = "the room is closed";
      } else {
        a.code = net::FailureCode::RoomNotFound;
        a.message = "no room with that name";
      }
      return a;
    }
    case RegionAsk::Kind::TakeSeat: {
      // The stored value must equal room, newline, user, so a token shown for another room or user
      // gives 0 and leaves the seat reserved. A match deletes the seat, so a token works once.
      auto r = call({"EVAL", kTakeSeat, "0", prefix_, ask.token, ask.room, ask.userId});
      if (!r || r->isError()) return markDown("taking a seat"), unavailable(ask);
      a.ok = r->integer == 1;
      a.room = ask.room;
      a.message = a.ok ? "" : "the seat's reservation has lapsed";
      return a;
    }
    case RegionAsk::Kind::FindFriends: {
      std::vector<std::string> argv{"EVAL", kFriends, "0", prefix_};
      // The script answers in the order of the IDs, so entry i below belongs to userIds[i].
      for (const auto& id : ask.userIds) argv.push_back(id);
      auto r = call(argv);
      if (!r || r->isError()) return markDown("looking up friends"), unavailable(ask);
      for (size_t i = 0; i < ask.userIds.size(); ++i) {
        net::FriendRecord f{ask.userIds[i], false, {}};
        // "1lobby" means online in room "lobby", and a bare "1" online with no room. An absent
        // entry counts as offline, as does a user whose node's registration has lapsed.
        if (i < r->elements.size() && !r->elements[i].text.empty() && r->elements[i].text[0] == '1') {
          f.online = true;
          f.room = r->elements[i].text.substr(1);
        }
        a.friends.push_back(std::move(f));
      }
      a.ok = true;
      return a;
    }
  }
  return a;
}

}  // namespace tarrow::rooms
