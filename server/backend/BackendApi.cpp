/*
 * Answers the game client's HTTP requests from the store, one handler per endpoint. A handler that
 * takes an account code usually checks that its fields are present (400), asks the limiter about
 * the sender's address (429), calls the store, and then reports the outcome: `found` for a code
 * that exists, `chargeMiss` for one that doesn't. That report is what makes guessing codes costly,
 * so each way out after a lookup needs the right one. Store results become the words the client
 * reads, such as "1", "true" or "sim". With `share`, the limits and the ranking cache also take
 * account of other processes.
 */
#include "server/backend/BackendApi.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/crypto/IdentityTicket.h"
#include "server/backend/FieldRules.h"
#include "server/backend/SecureCodes.h"

namespace tarrow::backend {

namespace {

using Json = nlohmann::ordered_json;

// Builds a reply that keeps the default content type of `ApiReply`; `json` sets its own.
ApiReply text(std::string body, int status = 200) { return {status, std::move(body)}; }

// Dumps without indentation. Stored text that isn't valid UTF-8 is written with replacement
// characters, where the default handler would throw and lose the whole answer.
ApiReply json(const Json& value, int status = 200) {
  return {status, value.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=UTF-8"};
}

/// A 400 naming the first of the fields that the request lacks.
std::optional<ApiReply> missing(const ApiRequest& request, std::initializer_list<std::string_view> names) {
  // Tests presence only: a field sent with an empty value passes and is left to the handler's own
  // checks.
  for (auto name : names)
    if (!request.fields.count(name)) return text("missing field: " + std::string(name), 400);
  return std::nullopt;
}

// Dereferences the search result unchecked, so call it only for names that `missing` has already
// confirmed. The reference points into the request and lives as long as it does.
const std::string& field(const ApiRequest& request, std::string_view name) { return request.fields.find(name)->second; }

// The profile as the client reads it: the key names are part of the protocol and can't be changed
// on this side alone. The account code, the e-mail address and the selected avatar are not sent.
Json playerInfo(const Account& a) {
  Json j;
  j["name"] = a.name;
  j["level"] = a.level;
  j["exp"] = a.exp;
  // A suspension travels as a word, and the profile is still answered in full.
  j["ativo"] = a.suspended ? "banido" : "ativo";
  j["trofeus"] = a.trophies;
  j["avatars"] = a.avatars;
  j["efeito"] = a.effects;
  j["acessorios"] = a.accessories;
  j["skins"] = a.skins;
  j["money"] = a.money;
  j["cash"] = a.cash;
  j["status"] = a.status;
  j["verificado"] = a.verified;
  j["guilda"] = a.guild;
  j["emots"] = a.emotes;
  j["cardroom"] = a.cardRoom;
  j["saveCount"] = a.saveCount;  // the counter the device's next upload goes on from
  j["cartaoNick"] = a.nicknameCards;
  return j;
}

/// One ranking row as flat JSON whose string values carry no literal brace or bracket: the
/// client cuts the ranking answer at every "{" and skips pieces holding "[", so such
/// characters in a nickname travel as \u escapes, which any JSON reader turns back.
std::string rankRowJson(const RankRow& row) {
  Json j;
  j["name"] = row.name;
  // Numbers go out as strings here, so that the values in a row are all strings.
  j["trofeus"] = std::to_string(row.trophies);
  j["selected_Avatar"] = std::to_string(row.selectedAvatar);
  std::string raw = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out = "{";
  for (size_t i = 1; i + 1 < raw.size(); ++i) {
    switch (raw[i]) {
      case '{': out += "\\u007b"; break;
      case '}': out += "\\u007d"; break;
      case '[': out += "\\u005b"; break;
      case ']': out += "\\u005d"; break;
      default: out += raw[i];
    }
  }
  return out + "}";
}

// Joins one part of the messages with "|". The order is that of `messages`, so the n-th body,
// title and sender belong together. No messages give an empty string.
std::string joined(const std::vector<MailMessage>& messages, std::string MailMessage::*part) {
  std::string out;
  for (size_t i = 0; i < messages.size(); ++i) out += (i ? "|" : "") + messages[i].*part;
  return out;
}

/// A 429 that tells the client when the limiter will let it in again.
ApiReply tooMany(std::string body, RateLimiter& limiter, const std::string& address, double now) {
  ApiReply reply = text(std::move(body), 429);
  // Rounded up so the client doesn't return too early, and never below 1: 12.3 seconds become 13,
  // and 0 becomes 1.
  reply.retryAfterSeconds = std::max(1, static_cast<int>(std::ceil(limiter.secondsUntilAllowed(address, now))));
  return reply;
}

// Brings a typed code to the form it is looked up in: spaces, tabs and line ends are dropped
// anywhere in the text and a-z are raised, so " ab c1" becomes "ABC1". Bytes outside ASCII pass
// unchanged, whatever the locale.
std::string upperAscii(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return out;
}

}  // namespace

// The routing table: file name, HTTP method, handler and a flag per row. The array's size is part
// of its type here and in the header, so a new endpoint means raising both; a size left too large
// would leave an empty row with a null handler.
const std::array<BackendApi::Endpoint, 15>& BackendApi::endpoints() {
  static const std::array<Endpoint, 15> table{{
      {"version.php", Method::Get, &BackendApi::version, false},
      {"user.php", Method::Post, &BackendApi::user, false},
      {"newUser.php", Method::Post, &BackendApi::newUser, false},
      {"updateUser.php", Method::Post, &BackendApi::updateUser, false},
      {"recoveryAcc.php", Method::Post, &BackendApi::recoveryAcc, false},
      {"correio.php", Method::Post, &BackendApi::correio, true},
      {"getRank.php", Method::Get, &BackendApi::getRank, false},
      {"rank.php", Method::Get, &BackendApi::rank, false},
      {"sendEmail.php", Method::Post, &BackendApi::sendEmail, true},
      {"updateEmail.php", Method::Post, &BackendApi::updateEmail, false},
      {"tradeNick.php", Method::Post, &BackendApi::tradeNick, false},
      {"getCod.php", Method::Post, &BackendApi::getCod, true},
      {"ticket.php", Method::Post, &BackendApi::ticket, false},
      {"brinde.php", Method::Post, &BackendApi::brinde, false},
      {"cartaoNick.php", Method::Post, &BackendApi::cartaoNick, false},
  }};
  return table;
}

// The answer for a request that failed on the server. With `asText` it goes out with status 200,
// so the client can only tell the fault by its text; otherwise the status is 500.
ApiReply BackendApi::fault(bool asText) {
  return text("<br />\n<b>Fatal error</b>: the server could not complete the request<br />\n", asText ? 200 : 500);
}

// An empty `unixClock` falls back to the system time, while `clock` has no fallback and must be
// given. The limiters and the ranking cache run on `clock`; ticket expiry and shared budgets use
// unix time.
BackendApi::BackendApi(BackendStore& store, const BackendSettings& settings, ServerLog& log, SteadyClock clock,
                       UnixClock unixClock)
    : store_(store), settings_(settings), log_(log), clock_(std::move(clock)),
      unixClock_(unixClock ? std::move(unixClock) : UnixClock([] { return static_cast<int64_t>(std::time(nullptr)); })),
      limiter_(settings.lookups), recoveryRequests_(settings.recoveryRequests), mail_(settings.smtp, store, log),
      ranking_(settings.rankingCacheSeconds) {}

// Finds the address that limits and the ledger are tied to. The forwarded header counts only when
// the request came from a listed proxy, since anyone else could write what they like into it.
std::string BackendApi::clientAddress(const ApiRequest& request) const {
  auto trusted = [&](std::string_view address) {
    return std::find(settings_.trustedProxies.begin(), settings_.trustedProxies.end(), address) !=
           settings_.trustedProxies.end();
  };
  if (request.forwardedFor.empty() || !trusted(request.address)) return request.address;
  // Each proxy appends the address it heard from: read from the right, past our own proxies.
  std::string_view list = request.forwardedFor;
  // With the header "X, C, P2" sent by proxy P1, and P1 and P2 listed, P2 is skipped and C is
  // returned. X is never looked at, as the client may have made it up. If all the entries are
  // listed proxies, the leftmost is returned.
  std::string_view hop;
  while (!list.empty()) {
    size_t comma = list.rfind(',');
    // A header ending in a comma gives an empty entry here and so falls back to the proxy's own
    // address below.
    hop = list.substr(comma == std::string_view::npos ? 0 : comma + 1);
    list = list.substr(0, comma == std::string_view::npos ? 0 : comma);
    while (!hop.empty() && (hop.front() == ' ' || hop.front() == '\t')) hop.remove_prefix(1);
    while (!hop.empty() && (hop.back() == ' ' || hop.back() == '\t')) hop.remove_suffix(1);
    if (hop.empty() || hop.size() > 64) return request.address;  // malformed: limit the proxy itself
    if (!trusted(hop)) break;
  }
  return std::string(hop);
}

// Returns the 429 to send, or nothing when the handler may go on. It must run before the store is
// asked, or a blocked sender would still learn whether a code exists. Handlers pass the account
// code when the request names one; `newUser` and `getCod` leave it out, because their "cod" isn't
// yet, or isn't at all, the caller's account.
std::optional<ApiReply> BackendApi::limited(const ApiRequest& request, std::string_view code) {
  std::string address = clientAddress(request);
  double now = clock_();
  if (limiter_.allowed(address, now, code)) return std::nullopt;
  log_.warning("lookup limit reached for " + address);
  return tooMany("too many failed lookups, try again later", limiter_, address, now);
}

// Counts a failed lookup against the sender's address. Call it once per request, and only when the
// code turned out wrong, taken or unknown.
void BackendApi::chargeMiss(const ApiRequest& request) { limiter_.charge(clientAddress(request), clock_()); }

// Tells the limiter that this address named a real account. Handlers call it even when the request
// itself is refused, for example for a suspended account, because the code was right.
void BackendApi::found(const ApiRequest& request, std::string_view code) {
  limiter_.succeeded(clientAddress(request), code, clock_());
}

// ---- endpoints

ApiReply BackendApi::version(const ApiRequest&) {
  VersionRow row = store_.version();
  Json j;
  j["version"] = row.version;
  j["maxPlayers"] = row.maxPlayers;
  j["msg"] = row.msg;
  j["demoVersion"] = row.demoVersion;
  return json(j);
}

ApiReply BackendApi::user(const ApiRequest& request) {
  if (auto r = missing(request, {"cod"})) return *r;
  const std::string& code = field(request, "cod");
  if (auto r = limited(request, code)) return *r;
  auto account = store_.findAccount(code);
  if (!account) {
    chargeMiss(request);
    return json(Json::object());  // no name: the client reads it as "no account answered"
  }
  found(request, code);
  return json(playerInfo(*account));
}

ApiReply BackendApi::newUser(const ApiRequest& request) {
  if (auto r = missing(request, {"cod", "name"})) return *r;
  if (auto r = limited(request)) return *r;
  const std::string& code = field(request, "cod");
  if (!isAccountCode(code)) return text("invalid account code", 400);
  // The cleaned name is what gets stored, and it may differ from the text that was sent.
  auto name = cleanNickname(field(request, "name"));
  if (!name) return text("invalid nickname", 400);
  switch (store_.createAccount(code, *name)) {
    case CreateResult::Created: break;
    case CreateResult::CodeTaken:
      // An error status keeps the device from storing a code that belongs to someone else.
      chargeMiss(request);
      return text("account code taken", 409);
    case CreateResult::NameTaken:
      // Mail is addressed by nickname, so two accounts may not share one.
      return text("nickname taken", 409);
  }
  found(request, code);
  log_.info("account " + maskSecret(code) + " registered");
  return text("1");
}

ApiReply BackendApi::updateUser(const ApiRequest& request) {
  if (auto r = missing(request, {"cod"})) return *r;
  const std::string& code = field(request, "cod");
  if (auto r = limited(request, code)) return *r;
  ProfileUpload upload;
  upload.source = clientAddress(request);
  const std::pair<std::string_view, std::optional<int32_t>*> numbers[] = {
      {"level", &upload.level}, {"exp", &upload.exp},         {"selected_Avatar", &upload.selectedAvatar},
      {"cash", &upload.cash},   {"money", &upload.money},     {"trofeus", &upload.trophies},
      {"cardroom", &upload.cardRoom}};
  // An absent field stays empty and keeps the stored value, but a malformed one ends the whole
  // request. Nothing has been written at this point, so an upload is taken whole or not at all.
  for (auto [name, into] : numbers) {
    auto it = request.fields.find(name);
    if (it == request.fields.end()) continue;
    *into = parseInt32(it->second);
    if (!*into) return text("invalid field: " + std::string(name), 400);
  }
  const std::pair<std::string_view, std::optional<std::string>*> lists[] = {
      {"acessorios", &upload.accessories}, {"skins", &upload.skins},  {"avatars", &upload.avatars},
      {"emots", &upload.emotes},           {"efeito", &upload.effects}};
  for (auto [name, into] : lists) {
    auto it = request.fields.find(name);
    if (it == request.fields.end()) continue;
    // Only the text's form is checked here; what the lists and numbers may contain is decided by
    // `uploadProfile` with the upload settings.
    if (!isPlainText(it->second)) return text("invalid field: " + std::string(name), 400);
    *into = it->second;
  }
  if (auto it = request.fields.find("saveCount"); it != request.fields.end()) {
    auto count = parseInt32(it->second);
    if (!count || *count < 0) return text("invalid field: saveCount", 400);
    upload.saveCount = *count;
  }
  // "status" is uploaded too, but roles are granted by operators and redemptions, never by the device.
  switch (store_.uploadProfile(code, upload, settings_.uploads)) {
    case UploadResult::Updated: found(request, code); return text("1");
    case UploadResult::Suspended: found(request, code); return text("account suspended", 403);
    case UploadResult::Refused:
      found(request, code);
      log_.warning("upload of account " + maskSecret(code) + " from " + upload.source +
                   " refused: more than the game pays (see admin ledger)");
      return text("upload refused: outside what the game pays", 409);
    case UploadResult::Stale: found(request, code); return text("upload refused: an older save than the stored one", 409);
    case UploadResult::UnknownAccount: break;
  }
  chargeMiss(request);
  return text("unknown account", 404);
}

ApiReply BackendApi::recoveryAcc(const ApiRequest& request) {
  if (auto r = missing(request, {"cod", "email"})) return *r;
  const std::string& code = field(request, "cod");
  if (auto r = limited(request, code)) return *r;
  // A malformed address, a wrong one and an unknown code all end in the same "0" and the same
  // charge, so the answer doesn't tell which part was wrong.
  auto email = cleanEmail(field(request, "email"));
  if (email && store_.emailMatches(code, *email)) {
    found(request, code);
    return text("1");
  }
  chargeMiss(request);
  return text("0");
}

ApiReply BackendApi::correio(const ApiRequest& request) {
  if (auto r = missing(request, {"name"})) return *r;
  auto messages = store_.mailFor(field(request, "name"), settings_.mailboxSize);
  // Bodies, then titles, then senders, split by "%": two messages give "b1|b2%t1|t2%s1|s2", and an
  // empty mailbox gives "%%".
  return text(joined(messages, &MailMessage::body) + "%" + joined(messages, &MailMessage::title) + "%" +
              joined(messages, &MailMessage::sender));
}

// Connects this process to budgets and a write count held in common with others. `shared` must not
// be null, and it must outlive both this object and the store's commits, because the callback uses
// it unchecked.
void BackendApi::share(SharedBudgets* shared) {
  shared_ = shared;
  // Shared budgets need a time that means the same in each process. A steady clock has no agreed
  // zero, so unix time is handed over instead.
  auto wall = [this] { return static_cast<double>(unixClock_()); };
  limiter_.share(shared, "lookup", wall);
  recoveryRequests_.share(shared, "recovery", wall);
  store_.onCommitted([shared] { shared->bumpWrites(); });
}

ApiReply BackendApi::getRank(const ApiRequest&) {
  // Another process's write moves the shared count, so its next ranking here is rendered anew.
  // The pair (this store's writes, every process's writes) names one state of the tables.
  uint64_t generation = (store_.writeCount() << 32) ^ (shared_ ? shared_->writes().value_or(0) : 0);
  // The lambda renders the list only when the cache asks for it. The generation is read before the
  // rows, so a write in between makes the next request's number differ and the list is rendered
  // again.
  auto body = ranking_.answer(generation, clock_(), [&] {
    std::string out = "[";
    auto rows = store_.ranking(settings_.rankingSize);
    for (size_t i = 0; i < rows.size(); ++i) out += (i ? "," : "") + rankRowJson(rows[i]);
    return out + "]";
  });
  return {200, *body, "application/json; charset=UTF-8"};
}

ApiReply BackendApi::rank(const ApiRequest& request) {
  if (auto r = missing(request, {"cod"})) return *r;
  const std::string& code = field(request, "cod");
  if (auto r = limited(request, code)) return *r;
  auto position = store_.rankPosition(code);
  if (!position) {
    chargeMiss(request);
    // Unlike `user`, an unknown code here has an error status along with the empty object.
    return json(Json::object(), 404);
  }
  found(request, code);
  Json j;
  j["posicao"] = std::to_string(*position);  // the client reads the first string value
  return json(j);
}

ApiReply BackendApi::sendEmail(const ApiRequest& request) {
  if (auto r = missing(request, {"email"})) return *r;
  std::string address = clientAddress(request);
  double now = clock_();
  if (!recoveryRequests_.allowed(address, now)) {
    log_.warning("recovery mail limit reached for " + address);
    return tooMany("too many recovery requests, try again later", recoveryRequests_, address, now);
  }
  // Charged for each request let through, not just for failures, and before the address is
  // checked, so malformed ones use up the allowance as well.
  recoveryRequests_.charge(address, now);
  auto email = cleanEmail(field(request, "email"));
  if (!email) return text("invalid e-mail address", 400);
  // The answer is the same whether or not the address is linked, and whether or not a mail
  // went to it a moment ago, so addresses cannot be probed.
  if (auto account = store_.findByEmail(*email)) {
    std::string body = "Olá " + account->name + ",\r\n\r\nO código da sua conta Tarrow é: " + account->code +
                       "\r\n\r\nDigite-o no jogo, na tela de recuperação de conta.\r\n";
    auto mail = store_.queueRecoveryMail(*account, "Tarrow - código de recuperação", body,
                                         settings_.recoveryMailIntervalSeconds, settings_.outboxKeepSeconds);
    // `queueRecoveryMail` may return nothing, and then no mail is sent. Otherwise the mail is
    // already in the outbox when delivery starts.
    if (mail) mail_.deliver(std::move(*mail));
  }
  return text("1");
}

ApiReply BackendApi::updateEmail(const ApiRequest& request) {
  if (auto r = missing(request, {"cod", "email"})) return *r;
  const std::string& code = field(request, "cod");
  if (auto r = limited(request, code)) return *r;
  auto email = cleanEmail(field(request, "email"));
  // Answered before the store is asked, so a malformed address says nothing about the code and is
  // neither charged nor counted as a success.
  if (!email) return text("false");
  switch (store_.linkEmail(code, *email)) {
    case LinkResult::Linked: found(request, code); return text("true");
    // A refused link and an unknown account read the same to the client; only the limiter is told
    // the difference.
    case LinkResult::Refused: found(request, code); return text("false");
    case LinkResult::UnknownAccount: break;
  }
  chargeMiss(request);
  return text("false");
}

ApiReply BackendApi::tradeNick(const ApiRequest& request) {
  if (auto r = missing(request, {"cod", "name"})) return *r;
  const std::string& code = field(request, "cod");
  if (auto r = limited(request, code)) return *r;
  auto name = cleanNickname(field(request, "name"));
  if (!name) return text("false");
  switch (store_.changeNickname(code, *name, clientAddress(request))) {
    case NicknameResult::Changed: found(request, code); return text("true");
    case NicknameResult::Refused:
    // Having no nickname card and having the name refused are both "false", and both prove that
    // the account exists.
    case NicknameResult::NoCard: found(request, code); return text("false");
    case NicknameResult::UnknownAccount: break;
  }
  chargeMiss(request);
  return text("false");
}

ApiReply BackendApi::getCod(const ApiRequest& request) {
  if (auto r = missing(request, {"cod", "name"})) return *r;
  if (auto r = limited(request)) return *r;
  std::string code = upperAscii(field(request, "cod"));
  std::optional<int> prize;
  // "conta" (the caller's account code) is sent by clients that know it; older ones send only
  // the nickname.
  std::optional<std::string> account;
  if (auto it = request.fields.find("conta"); it != request.fields.end()) account = it->second;
  // Text that doesn't have the form of a reward code never reaches the store, but it is still
  // charged as a miss below.
  if (SecureCodes::isRewardCode(code)) prize = store_.redeem(code, field(request, "name"), account);
  // Tests whether there is a prize, not its value: prize 0 is a valid one and is answered as "0".
  if (!prize) {
    chargeMiss(request);
    return text("");  // the client reads an empty answer as "code not accepted"
  }
  log_.info("reward code " + maskSecret(code) + " redeemed for prize " + std::to_string(*prize));
  return text(std::to_string(*prize));
}

ApiReply BackendApi::brinde(const ApiRequest& request) {
  if (auto r = missing(request, {"cod"})) return *r;
  const std::string& code = field(request, "cod");
  if (auto r = limited(request, code)) return *r;
  // With "tipo" absent or empty nothing is taken, and the answer just reports the current state.
  FreeReward take = FreeReward::None;
  if (auto it = request.fields.find("tipo"); it != request.fields.end()) {
    if (it->second == "roleta") take = FreeReward::Spin;
    else if (it->second == "link") take = FreeReward::LinkGift;
    else if (!it->second.empty()) return text("invalid field: tipo", 400);
  }
  auto state = store_.takeFreeReward(code, take, settings_.freeSpins);
  if (!state) {
    chargeMiss(request);
    return text("unknown account", 404);
  }
  found(request, code);
  Json j;
  j["roleta"] = state->spinsLeft;
  j["espera"] = state->spinsWaitSeconds;
  j["link"] = state->linkGiftTaken ? "sim" : "nao";
  // Tells whether this request's reward was granted. A refusal is still a 200, with the spins left
  // and the wait beside it.
  j["ok"] = state->granted ? "sim" : "nao";
  return json(j);
}

ApiReply BackendApi::cartaoNick(const ApiRequest& request) {
  if (auto r = missing(request, {"cod"})) return *r;
  const std::string& code = field(request, "cod");
  if (auto r = limited(request, code)) return *r;
  auto sale = store_.buyNicknameCard(code, settings_.nicknameCardGems, clientAddress(request));
  if (!sale) {
    chargeMiss(request);
    return text("unknown account", 404);
  }
  found(request, code);
  Json j;
  // A sale that didn't go through is answered with 200 and "nao"; the gems and cards come from the
  // store either way, so the client can correct its own figures.
  j["ok"] = sale->sold ? "sim" : "nao";
  j["cash"] = sale->gems;
  j["cartaoNick"] = sale->cards;
  return json(j);
}

ApiReply BackendApi::ticket(const ApiRequest& request) {
  if (auto r = missing(request, {"cod"})) return *r;
  // Checked before the limiter and the store: without a secret no ticket can be signed, whoever
  // asks.
  if (settings_.ticketSecret.empty()) return text("identity tickets are not issued by this backend", 503);
  const std::string& code = field(request, "cod");
  if (auto r = limited(request, code)) return *r;
  auto account = store_.findAccount(code);
  if (!account) {
    chargeMiss(request);
    return text("unknown account", 404);
  }
  found(request, code);
  // Comes after `found`, as the code was right, and before the claims are built, so a suspended
  // account gets no ticket.
  if (account->suspended) return text("account suspended", 403);
  // The claims are a snapshot: a role or name changed later shows only in the next ticket. The
  // last one is the expiry in unix seconds, so a ticket issued at 1000 with a lifetime of 600 ends
  // at 1600.
  IdentityClaims claims{account->id, account->name, account->status, account->verified,
                        unixClock_() + settings_.ticketLifetimeSeconds};
  return text(issueTicket(claims, settings_.ticketSecret));
}

}  // namespace tarrow::backend
