/*
 * Talks to the account backend over HTTP: a request starts a routine that suspends until its
 * answer is in. Start begins with the version check; an accepted version starts the profile load,
 * which registers a new device or sends a pending upload, reads the profile and fetches the room
 * ticket. A profile upload stays in the stored settings until it is accepted or refused, which
 * carries it from one run of the app to the next. Results land in public fields, or reach the
 * caller through a Completion or a callback.
 */
#include "profile/teste.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <optional>

#include "platform/engine/App.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/web/JsonRecord.h"
#include "platform/web/WebClient.h"
#include "profile/BackendAnswers.h"
#include "profile/Conexao.h"
#include "profile/FirstLogin.h"
#include "profile/InfoPlayerNetwork.h"
#include "profile/ItemList.h"
#include "profile/StoredKeys.h"

namespace tarrow {

namespace {

// The text serves both as the stored copy of an upload and as the mark that uploadAttempts
// compares. The ordered object keeps the field order, so decoding and encoding again gives the
// same text. Invalid UTF-8 is replaced, where dump would otherwise throw.
std::string encodeUpload(const FormFields& fields) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [name, value] : fields) j[name] = value;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Accepts only an object that has "cod" and holds nothing but strings, as encodeUpload writes it.
// Parsing runs without exceptions, so damaged text comes back empty and profileLoad can drop it.
std::optional<FormFields> decodeUpload(const std::string& text) {
  auto j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("cod")) return std::nullopt;
  FormFields fields;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!it->is_string()) return std::nullopt;
    fields.emplace_back(it.key(), it->get<std::string>());
  }
  return fields;
}

}  // namespace

void teste::Awake() {
  app().setTargetFrameRate(300);
  if (auto* panel = terms.get()) panel->setActive(!app().settings().hasKey(keys::terms));
  // Set before Start, whose version check already builds its address from it.
  local = app().config().get("backend.url");
}

void teste::Start() {
  // A returning device's lobby may connect before its profile (and so its ticket) is in: the
  // hello waits for the ticket that the start-up will ask for.
  if (app().settings().hasKey(keys::cod)) app().shared<net::RoomClient>().expectIdentityTicket();
  getDateVersion();
}

void teste::getDateVersion() { startRoutine(versionRoutine()); }
// Without a callback profileLoad keeps asking until a profile arrives; with one, as in
// getDateUserReturn, it reports the first failure and ends.
void teste::getDateUser() { startRoutine(profileLoad(nullptr)); }
void teste::getDateUserReturn(std::function<void(bool)> callback) { startRoutine(profileLoad(std::move(callback))); }
void teste::InsertDateUser(const std::string& cod, const std::string& name) { startRoutine(registration(cod, name)); }
void teste::UpdateDateUser() { startRoutine(upload()); }
void teste::RecoveryDataUser(const std::string& email, const std::string& cod) { startRoutine(recovery(email, cod)); }
void teste::getDateRank() { startRoutine(ranking()); }

// The caller and the routine hold the same completion, so the caller can await it while the
// request is still running.
Completion<std::optional<brindeInfo>> teste::Brinde(const std::string& tipo) {
  Completion<std::optional<brindeInfo>> done;
  startRoutine(brinde(tipo, done));
  return done;
}

// The parameters are taken by value because the routine outlives the call that started it; a
// reference to the caller's string could dangle after the first co_await.
Routine teste::brinde(std::string tipo, Completion<std::optional<brindeInfo>> done) {
  if (!app().settings().hasKey(keys::cod)) {  // no account yet: nothing to ask about
    done.complete(std::nullopt);
    co_return;
  }
  FormFields form{{"cod", app().settings().getString(keys::cod)}, {"tipo", tipo}};
  WebResponse r = co_await app().shared<WebClient>().postMultipart(url("brinde.php"), form);
  brindeInfo answer;
  if (!r.ok || !fromJson(r.body, answer)) {
    app().log().errorf("free rewards request failed: {}", r.ok ? r.body : r.error);
    done.complete(std::nullopt);
    co_return;
  }
  done.complete(answer);
}

void teste::CartaoNick(std::function<void(std::optional<cartaoNickInfo>)> callback) {
  startRoutine(cartaoNick(std::move(callback)));
}

// The callback must not be empty, as it is called unchecked on each path. A refused sale also
// arrives as a filled answer, so the caller has to look at sold() and not just at whether a value
// came.
Routine teste::cartaoNick(std::function<void(std::optional<cartaoNickInfo>)> callback) {
  if (!app().settings().hasKey(keys::cod)) {
    callback(std::nullopt);
    co_return;
  }
  FormFields form{{"cod", app().settings().getString(keys::cod)}};
  WebResponse r = co_await app().shared<WebClient>().postMultipart(url("cartaoNick.php"), form);
  cartaoNickInfo answer;
  if (!r.ok || !fromJson(r.body, answer)) {
    app().log().errorf("nickname card purchase failed: {}", r.ok ? r.body : r.error);
    callback(std::nullopt);
    co_return;
  }
  callback(answer);
}

Completion<bool> teste::CorreioDataUser() {
  Completion<bool> done;
  startRoutine(mailbox(done));
  return done;
}

// Awake tests only that this key exists, so storing it is what keeps the panel hidden at the next
// start.
void teste::acceptsTerms() { app().settings().setString(keys::terms, "true"); }

void teste::fechar() { app().quit(); }

void teste::verificarString() {
  auto& p = app().shared<InfoPlayerNetwork>();
  // A damaged item list (stray pieces, an id twice) goes up well-formed and so stays within
  // the backend's field size.
  for (std::string* list : {&p.acessorios, &p.skins, &p.avatars, &p.emoji, &p.efeitos}) *list = itemlist::wellFormed(*list);
  // Runs after the cleaning, so a list that the cleaning leaves empty gets its "_" too. The status
  // is no item list and takes part only here. Both loops change the shared profile itself, not a
  // copy.
  for (std::string* list : {&p.acessorios, &p.skins, &p.avatars, &p.emoji, &p.status, &p.efeitos})
    if (list->empty()) list->push_back('_');
}

// Takes a snapshot, so later changes to the profile do not reach an upload that is waiting to be
// retried. The form names differ from the members in places ("emots", "cardroom", "efeito"). Call
// verificarString first, as upload does, or empty lists go out as empty fields.
FormFields teste::uploadFields() const {
  const auto& p = app().shared<InfoPlayerNetwork>();
  return {{"cod", app().settings().getString(keys::cod)},
          {"level", std::to_string(p.level)},
          {"exp", std::to_string(p.exp)},
          {"acessorios", p.acessorios},
          {"skins", p.skins},
          {"avatars", p.avatars},
          {"selected_Avatar", std::to_string(p.selected_Avatar)},
          {"cash", std::to_string(p.cash)},
          {"money", std::to_string(p.money)},
          {"trofeus", p.irqFtbYPFF4QE},
          {"emots", p.emoji},
          {"cardroom", std::to_string(p.cardRoom)},
          {"status", p.status},
          {"efeito", p.efeitos},
          {"saveCount", std::to_string(p.saveCount)}};
}

void teste::showConnectionError() {
  if (auto* c = con.get()) c->mensagem("Error", "Falha Na Conexão com Servidor!", Color::red(), 5.0f);
}

// ---- version check and gate

Routine teste::versionRoutine() {
  // Everything after the start waits on this answer (the lobby's capacity comes with it), so a
  // failed or unreadable one is asked again, soon at first, then less often; it is never read
  // as a verdict on the version.
  for (double wait = kFirstRetrySeconds;; wait = std::min(wait * 2, kLongestRetrySeconds)) {
    WebResponse r = co_await app().shared<WebClient>().get(url("version.php"));
    versionInfo answer;
    // An answer that parses but names no version counts as unreadable; the gate could otherwise
    // take the empty text for an outdated app.
    if (r.ok && fromJson(r.body, answer) && !answer.version.empty()) {
      VersionInfo = answer;
      applyVersionGate(answer);
      co_return;
    }
    app().log().errorf("version check failed: {}; asking again in {} s", r.ok ? "unreadable answer" : r.error, wait);
    app().shared<net::RoomClient>().identityTicketUnavailable();  // no ticket before the backend answers
    showConnectionError();
    // The waits run 2, 4, 8, 16 and then 30 seconds, since 32 is cut to the limit.
    co_await seconds(wait);
  }
}

// Tests the cases in a fixed order: the test version, the current release, maintenance, outdated.
// Only the first two start the profile load; the others leave a notice on the screen and end the
// start-up there, because versionRoutine does not ask again after a readable answer.
void teste::applyVersionGate(const versionInfo& answer) {
  const std::string appVersion = app().config().get("app.version");
  auto& log = app().log();
  auto letThrough = [&](const std::string& shown) {
    if (auto* t = versiontxt.get()) t->setText(fmt::format("Version:{}", shown));
    log.info(answer.version);
    getDateUser();
    // Text that is not a number leaves the capacity stored earlier in place.
    if (auto n = answers::parseDecimal(answer.maxPlayers)) app().settings().setInt(keys::maxconneciton, *n);
    else log.warningf("maxPlayers '{}' is not a whole number", answer.maxPlayers);
  };
  if (answer.demoVersion == appVersion) {
    letThrough(answer.demoVersion);
    for (auto& t : versaotxt)
      if (t) t->setText(fmt::format("V:{}", answer.demoVersion));
    return;
  }
  if (answer.version == appVersion) {
    letThrough(answer.version);
    return;
  }
  auto* c = con.get();
  if (!c) return;
  auto pointLink = [&](const std::string& label, const std::string& linkKey) {
    auto* link = c->link_manutencao.get();
    if (!link) return;
    link->setText(label);
    if (auto* button = link->getComponent<Button>()) {
      // Both notices share one link object, so earlier listeners go first and a press opens only
      // the address set last.
      button->onClick.removeAllListeners();
      Ref<Conexao> target(c);
      std::string address = app().config().get(linkKey);
      button->onClick.addListener([target, address] {
        if (auto* t = target.get()) t->OpenUrl(address);
      });
    }
  };
  // Reached only when neither version matched, so an app whose own version contains a 0 still gets
  // in when the backend names exactly that version.
  if (answer.version.find('0') != std::string::npos) {
    c->mensagem("Erro!", "Servidor em Manutenção.", Color::red(), 15.0f);
    if (auto* panel = c->Canal_Manutenção.get()) panel->setActive(true);
    pointLink(">> Click Aqui Para Mais Informações <<", "menu.links.videoChannel");
    return;
  }
  log.info("tem que atualizar");
  if (auto* panel = c->desatualizado_manutenção.get()) panel->setActive(true);
  c->mensagem("Erro!", "Versão Desatualizada.", Color::red(), 15.0f);
  if (auto* t = c->desatualizado_manutenção_txt.get())
    t->setText("Versão Desatualizada,Atualize agora mesmo na Playstore!");
  pointLink(">> Click Aqui Para Atualizar <<", "menu.links.storePage");
  if (auto* panel = c->Canal_Manutenção.get()) panel->setActive(true);
}

// ---- profile

Routine teste::profileLoad(std::function<void(bool)> callback) {
  auto& settings = app().settings();
  if (!settings.hasKey(keys::cod)) {
    if (auto* f = firstLogin.get()) f->Registrar();
    co_return;
  }
  // A settled profile that never reached the backend goes first, so the load brings it back.
  if (settings.hasKey(keys::perfilPendente)) {
    // Only the first try is waited for and its result is not used, so a failed upload does not
    // stop the load; it stays pending and shows no error. Text that cannot be decoded is deleted,
    // or it would be tried at every load.
    if (auto pending = decodeUpload(settings.getString(keys::perfilPendente))) co_await sendUpload(*pending, false);
    else settings.deleteKey(keys::perfilPendente);
  }
  FormFields form{{"cod", settings.getString(keys::cod)}};
  PlayerInfo loaded;
  for (double wait = kFirstRetrySeconds;; wait = std::min(wait * 2, kLongestRetrySeconds)) {
    WebResponse r = co_await app().shared<WebClient>().postMultipart(url("user.php"), form);
    if (r.ok && fromJson(r.body, loaded)) break;
    app().log().errorf("profile load failed: {}", r.ok ? "unreadable answer" : r.error);
    if (callback) {  // a reload has its own way back
      callback(false);
      co_return;
    }
    // The start-up load: nothing goes on without it.
    app().shared<net::RoomClient>().identityTicketUnavailable();
    showConnectionError();
    co_await seconds(wait);
  }
  // Copied only once an answer was read, so other screens keep the former profile while a load is
  // failing.
  info = loaded;
  if (!info.name.empty()) {
    // The menu may connect to the room service at once: its hello waits for the ticket.
    app().shared<net::RoomClient>().expectIdentityTicket();
    if (auto* f = firstLogin.get()) f->Entrar();
    if (auto* c = con.get()) c->setUser(info, settings.getString(keys::cod), 1);
    co_await identityTicket(form);
  } else {
    app().shared<net::RoomClient>().identityTicketUnavailable();  // no account, no ticket
  }
  // True means that the profile answer was read, even if it holds no name or no ticket came. For a
  // named account the call waits until the ticket request has ended.
  if (callback) callback(true);
}

// Lets profileLoad await the ticket. The completion is reached with or without a ticket, so the
// load goes on either way.
Completion<bool> teste::identityTicket(FormFields account) {
  Completion<bool> done;
  startRoutine(fetchIdentityTicket(std::move(account), done));
  return done;
}

Routine teste::fetchIdentityTicket(FormFields account, Completion<bool> done) {
  // The room service believes who this device is only from the backend's signed ticket.
  WebResponse r = co_await app().shared<WebClient>().postMultipart(url("ticket.php"), account);
  auto ticket = r.ok ? answers::parseIdentityTicket(r.body) : std::nullopt;
  auto& rooms = app().shared<net::RoomClient>();
  if (ticket) rooms.setIdentityTicket(*ticket);
  else {
    // A 503 is taken as a backend that issues no tickets and is logged as normal; other failures
    // are warnings. Both tell the room client that no ticket is coming, since its hello is waiting
    // for one.
    if (r.status == 503) app().log().info("the backend issues no identity tickets; the room service runs open");
    else app().log().warningf("no identity ticket for the room service: {}", r.ok ? "unreadable answer" : r.error);
    rooms.identityTicketUnavailable();
  }
  done.complete(ticket.has_value());
}

Routine teste::registration(std::string cod, std::string name) {
  FormFields form{{"cod", cod}, {"name", name}};
  WebResponse r = co_await app().shared<WebClient>().postMultipart(url("newUser.php"), form);
  if (!r.ok) {
    app().log().errorf("registration failed: {}", r.error);
    // Only a missing answer or a server fault counts as a connection problem: a 503 shows the
    // message, while a 409 is just logged.
    if (r.status == 0 || r.status >= 500) showConnectionError();
    co_return;
  }
  // Stored only after the backend accepted the account, so a failed registration leaves the device
  // without a code and the next profile load asks to register again.
  app().settings().setString(keys::cod, cod);
  app().settings().setString(keys::name, name);
  co_await profileLoad(nullptr);
}

Routine teste::upload() {
  verificarString();
  auto& p = app().shared<InfoPlayerNetwork>();
  // Counted before uploadFields reads the profile, so the new number goes out with this upload. It
  // stops at INT_MAX because signed overflow is undefined.
  if (p.saveCount < INT_MAX) ++p.saveCount;
  co_await sendUpload(uploadFields(), true);
}

// Completes after the first try, while the routine may go on retrying by itself; awaiting it
// therefore never includes the waits after a 429.
Completion<bool> teste::sendUpload(FormFields fields, bool reportFailure) {
  Completion<bool> done;
  startRoutine(uploadAttempts(std::move(fields), reportFailure, done));
  return done;
}

Routine teste::uploadAttempts(FormFields fields, bool reportFailure, Completion<bool> done) {
  // Marked before it is sent, so an app that ends (or crashes) first sends it at the next
  // start. The upload carries whole values, so sending it twice is harmless.
  auto& settings = app().settings();
  const std::string mark = encodeUpload(fields);
  settings.setString(keys::perfilPendente, mark);
  // Deletes the mark only if it is still this upload's own. If the upload with saveCount 7 is
  // answered after one with saveCount 8 was stored, the texts differ and the newer one stays
  // pending.
  auto clearMark = [&] {
    if (settings.getString(keys::perfilPendente) == mark) settings.deleteKey(keys::perfilPendente);
  };
  for (int attempt = 1;; ++attempt) {
    WebResponse r = co_await app().shared<WebClient>().postMultipart(url("updateUser.php"), fields);
    if (attempt == 1) done.complete(r.ok);  // later tries after a 429 hold up no one
    if (r.ok) {
      clearMark();
      co_return;
    }
    app().log().errorf("profile upload failed: {}", r.error);
    if (reportFailure && attempt == 1) showConnectionError();
    bool refused = r.status >= 400 && r.status < 500 && r.status != 429;  // sending again cannot help
    if (refused) clearMark();
    // A 404 ends here with the mark cleared; a 503 or a lost connection ends with it kept for the
    // next profile load. Only a 429 goes round again, and the fifth one ends with the mark kept.
    if (r.status != 429 || attempt >= kUploadAttempts) co_return;
    // A wait named by the backend is used as it is, so 12 gives 12 seconds; zero or less gives the
    // default of 30.
    co_await seconds(r.retryAfterSeconds > 0 ? static_cast<double>(r.retryAfterSeconds) : kDefaultRetrySeconds);
    if (settings.getString(keys::perfilPendente) != mark) co_return;  // a newer upload took over
  }
}

Routine teste::recovery(std::string email, std::string cod) {
  FormFields form{{"cod", cod}, {"email", email}};
  WebResponse r = co_await app().shared<WebClient>().postMultipart(url("recoveryAcc.php"), form);
  // A successful transfer is not enough: the body must confirm the recovery, or the device keeps
  // its present code.
  if (!r.ok || !answers::recoveryAccepted(r.body)) {
    app().log().infof("recovery not confirmed: {}", r.ok ? r.body : r.error);
    co_return;
  }
  // From here on requests use the new account. An upload still pending from the former one carries
  // its own "cod", so the load that follows sends it under that account.
  app().settings().setString(keys::cod, cod);
  co_await profileLoad(nullptr);
}

// ---- mailbox and ranking

Routine teste::mailbox(Completion<bool> done) {
  std::string nickname = app().shared<InfoPlayerNetwork>().namePlayer;
  FormFields form{{"name", nickname}};
  WebResponse r = co_await app().shared<WebClient>().postForm(url("correio.php"), form);
  if (!r.ok) {
    app().log().errorf("mailbox failed: {}", r.error);
    showConnectionError();
    done.complete(false);
    co_return;
  }
  // A script can fail and still answer with a successful status, so the body is checked before it
  // is split into messages.
  if (answers::isScriptFault(r.body)) {
    showConnectionError();
    if (auto* panel = canvas_error.get()) panel->setActive(true);
    done.complete(false);
    co_return;
  }
  // The raw pieces are replaced even when the answer does not parse as a mailbox; the three lists
  // then keep their former content and the request completes with false.
  allmsg = answers::split(r.body, '%');
  auto pieces = answers::parseMailbox(r.body);
  if (pieces) {
    msg = (*pieces)[0];
    titulo = (*pieces)[1];
    name = (*pieces)[2];
  }
  // Completed last, so whoever awaits it finds the new lists in place.
  done.complete(pieces.has_value());
}

Routine teste::ranking() {
  auto& web = app().shared<WebClient>();
  WebResponse list = co_await web.get(url("getRank.php"));
  // A failed list does not end the routine: the former rows stay, and the ranking can still open
  // with them once the player's own position is known.
  if (list.ok) rank = answers::parseRanking(list.body);
  else app().log().errorf("ranking failed: {}", list.error);

  // The code is the player's own input after a take-over, so it is escaped into the query.
  FormFields codeField{{"cod", app().settings().getString(keys::cod)}};
  // A code such as "a&b" becomes "a%26b", so it cannot split into a second query parameter.
  std::string query = encodeUrlForm(codeField);
  WebResponse own = co_await web.get(url(fmt::format("rank.php?{}", query)));
  if (!own.ok) {
    app().log().errorf("own ranking position failed: {}", own.error);
    co_return;
  }
  auto position = answers::parseOwnPosition(own.body);
  if (!position) {
    app().log().errorf("own ranking position unreadable: {}", own.body);
    co_return;
  }
  // Stored before the screen opens, so the position is there to be read. When it could not be
  // fetched or parsed, the routine has already ended and the ranking stays closed.
  myRank = *position;
  if (auto* c = con.get()) c->OpenRank();
}

}  // namespace tarrow
