/*
 * Parses one operator command with CLI11 and runs it on the backend's database. The option
 * callbacks fire inside the parse: they check the values, throw `Usage` on a bad one, and
 * otherwise store a lambda in `command`. Only after the parse has succeeded is the store opened
 * and `command` called with it, so help and usage errors don't touch the database. Results go to
 * `out_`, mostly as JSON lines, and complaints go to `err_`. The returned number is the process's
 * exit code.
 */
#include "server/backend/AdminCli.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <chrono>
#include <functional>
#include <optional>

#include "server/backend/BackendStore.h"
#include "server/backend/FieldRules.h"
#include "server/backend/SecureCodes.h"

namespace tarrow::backend {

namespace {

constexpr int kDone = 0, kFailure = 1, kUsage = 2;
// The help text and the error message of add-codes spell out this limit as "13", so a change here
// has to be made there too.
constexpr int kHighestPrize = 13;
// Caps one add-codes call; the error message of `--count` repeats the number as text.
constexpr int kMostCodes = 10000;
constexpr int64_t kDaySeconds = 86400;

// Thrown by the option callbacks for values that CLI11 accepts but the command does not. It passes
// out of `app.parse` and is caught in `run`, which prints the message and returns `kUsage`.
struct Usage {
  std::string message;
};

// Builds the JSON that `show` prints, in the order the keys are set here, since `ordered_json`
// keeps insertion order. The full account code and the e-mail address are included, so the output
// is meant for operators. The id, the save counter and the nickname cards are left out.
nlohmann::ordered_json describe(const Account& a) {
  nlohmann::ordered_json j;
  j["code"] = a.code;
  j["name"] = a.name;
  j["suspended"] = a.suspended;
  j["level"] = a.level;
  j["exp"] = a.exp;
  j["trophies"] = a.trophies;
  j["money"] = a.money;
  j["cash"] = a.cash;
  j["selectedAvatar"] = a.selectedAvatar;
  j["cardRoom"] = a.cardRoom;
  j["avatars"] = a.avatars;
  j["effects"] = a.effects;
  j["accessories"] = a.accessories;
  j["skins"] = a.skins;
  j["emotes"] = a.emotes;
  j["status"] = a.status;
  j["verified"] = a.verified;
  j["guild"] = a.guild;
  // An account without an address prints `"email": null`, so the key is present either way.
  j["email"] = a.email ? nlohmann::ordered_json(*a.email) : nlohmann::ordered_json(nullptr);
  j["createdAt"] = a.createdAt;
  return j;
}

}  // namespace

// The options write into locals of this function and the stored lambdas read them by reference.
// That works because `command` is called before `run` returns; it must not be kept for later.
int AdminCli::run(const std::vector<std::string>& args, const std::string& database) {
  CLI::App app{"Operator commands on the backend's database.", "tarrow-backend admin"};
  // Exactly one subcommand is required, which is why a single `command` and a single shared `code`
  // are enough.
  app.require_subcommand(1);
  std::string db = database;
  app.add_option("--db", db, "database: sqlite:PATH or postgresql://USER@HOST:PORT/DB")->capture_default_str();
  // Lets `--db` stand after the command's name as well: an option the subcommand doesn't know is
  // offered to the app. Subcommands copy this setting when they are created, so it has to come
  // before the first `add_subcommand`.
  app.fallthrough();

  // Each command checks its values, then runs against the opened store.
  std::function<int(BackendStore&)> command;

  VersionRow version;
  std::optional<std::string> newVersion, maxPlayers, msg, demoVersion;
  auto* setVersion = app.add_subcommand("set-version", "set the version row answered to the version check");
  setVersion->add_option("--version", newVersion, "version of the current release");
  setVersion->add_option("--max-players", maxPlayers, "capacity of the realtime service (decimal)");
  setVersion->add_option("--msg", msg, "message text");
  setVersion->add_option("--demo-version", demoVersion, "a second accepted version (test build)");
  setVersion->callback([&] {
    // The number is parsed only to check it; the row keeps the text as it was typed.
    if (maxPlayers && !parseInt32(*maxPlayers)) throw Usage{"--max-players must be a decimal number"};
    for (const auto* t : {&newVersion, &msg, &demoVersion})
      if (*t && !isPlainText(**t)) throw Usage{"version texts must be plain UTF-8 text"};
    command = [&](BackendStore& store) {
      // The stored row is read first and only the options given replace its parts, because
      // `setVersion` writes a whole row. With `--msg` alone, the version, capacity and demo
      // version are written back as they were.
      VersionRow row = store.version();
      if (newVersion) row.version = *newVersion;
      if (maxPlayers) row.maxPlayers = *maxPlayers;
      if (msg) row.msg = *msg;
      if (demoVersion) row.demoVersion = *demoVersion;
      store.setVersion(row);
      out_ << nlohmann::ordered_json{{"version", row.version}, {"maxPlayers", row.maxPlayers}, {"msg", row.msg},
                                     {"demoVersion", row.demoVersion}}
                  .dump()
           << "\n";
      return kDone;
    };
  });

  std::optional<std::string> to;
  bool everyone = false;
  MailMessage mail{"Servidor", "", ""};
  auto* addMail = app.add_subcommand("add-mail", "put a message in one player's mailbox, or everyone's");
  auto* toOption = addMail->add_option("--to", to, "account code of the player");
  // CLI11 refuses `--all` together with `--to`, and the callback refuses neither, so exactly one
  // of them holds when the command runs. An empty `to` then stands for every player.
  addMail->add_flag("--all", everyone, "for every player")->excludes(toOption);
  addMail->add_option("--sender", mail.sender, "sender shown in the mailbox")->capture_default_str();
  addMail->add_option("--title", mail.title, "title")->required();
  addMail->add_option("--body", mail.body, "message text")->required();
  addMail->callback([&] {
    if (!to && !everyone) throw Usage{"say --to CODE or --all"};
    // The mailbox answer joins messages with "|" and its three parts with "%", so either character
    // in a text would shift what the client reads.
    for (const auto* t : {&mail.sender, &mail.title, &mail.body})
      if (!isMailText(*t))
        throw Usage{"mail texts must be plain text of at most 2000 bytes without \"|\" or \"%\""};
    command = [&](BackendStore& store) {
      if (!store.addMail(to, mail)) {
        err_ << "no account has code " << *to << "\n";
        return kFailure;
      }
      out_ << "mail added for " << (to ? *to : std::string("every player")) << "\n";
      return kDone;
    };
  });

  int prize = -1, count = 1, uses = 1;
  auto* addCodes = app.add_subcommand("add-codes", "make reward codes; prints one per line");
  addCodes->add_option("--prize", prize, "prize number 0-13")->required();
  addCodes->add_option("--count", count, "how many codes")->capture_default_str();
  addCodes->add_option("--uses", uses, "redemptions per code in all (each player once)")->capture_default_str();
  addCodes->callback([&] {
    if (prize < 0 || prize > kHighestPrize) throw Usage{"--prize must be 0 to 13"};
    if (count < 1 || count > kMostCodes) throw Usage{"--count must be 1 to 10000"};
    if (uses < 1) throw Usage{"--uses must be at least 1"};
    command = [&](BackendStore& store) {
      std::vector<std::string> made;
      // Counts only the codes the store hands back and makes new ones for the rest. With `--count
      // 5`, if the first batch of 5 returns 4 codes, the next round asks for 1. Nothing is printed
      // until the full number is reached.
      while (static_cast<int>(made.size()) < count) {
        std::vector<std::string> batch;
        for (int i = static_cast<int>(made.size()); i < count; ++i) batch.push_back(SecureCodes::rewardCode());
        for (auto& code : store.addRewardCodes(batch, prize, uses)) made.push_back(code);
      }
      for (const auto& code : made) out_ << code << "\n";
      return kDone;
    };
  });

  std::string code;
  // Shared ending for commands on one account: prints the complaint and yields `kFailure`, so
  // callers can return it directly. It reads `code` when called, after the parse has filled it.
  auto unknownAccount = [&] {
    err_ << "no account has code " << code << "\n";
    return kFailure;
  };
  // Adds a subcommand whose only argument is the account code. `body` is copied into the callback
  // because the parameter is gone by the time the parse runs it, while `command` is taken by
  // reference since it must be set in `run`.
  auto accountCommand = [&](const char* name, const char* help, std::function<int(BackendStore&)> body) {
    auto* sub = app.add_subcommand(name, help);
    sub->add_option("code", code, "account code")->required();
    sub->callback([&command, body] { command = body; });
  };
  // An account's on/off switch: the store's setter, the side, and the word that reports it.
  auto toggle = [&](bool (BackendStore::*set)(const std::string&, bool), bool on, const char* done) {
    // The setter, side and word are captured by value, as they are parameters of `toggle` and end
    // with it. `code` stays a reference: it is still empty here and gets its value during the
    // parse.
    return [&, set, on, done](BackendStore& store) {
      if (!(store.*set)(code, on)) return unknownAccount();
      out_ << done << " " << code << "\n";
      return kDone;
    };
  };
  accountCommand("suspend", "suspend an account", toggle(&BackendStore::setSuspended, true, "suspended"));
  accountCommand("reinstate", "lift a suspension", toggle(&BackendStore::setSuspended, false, "reinstated"));
  accountCommand("verify", "show the verified badge on an account", toggle(&BackendStore::setVerified, true, "verified"));
  accountCommand("unverify", "take the verified badge away", toggle(&BackendStore::setVerified, false, "unverified"));
  // Roles the game reads: badges and name colours in rooms, the staff spectator button, the
  // free chests and spins without an advert.
  static const std::vector<std::string> kRoles{"player", "vip", "betavip", "gm", "adm", "influencer"};
  std::string role;
  auto* setRole = app.add_subcommand("set-role", "grant an account a role (player: none)");
  setRole->add_option("code", code, "account code")->required();
  setRole->add_option("role", role, "player, vip, betavip, gm, adm or influencer")->required()->check(CLI::IsMember(kRoles));
  setRole->callback([&] {
    command = [&](BackendStore& store) {
      // "player" is the operators' word for having no role; the account stores that as an empty
      // string.
      if (!store.setRole(code, role == "player" ? std::string() : role)) return unknownAccount();
      out_ << code << " is now " << role << "\n";
      return kDone;
    };
  });
  // Prints indented JSON over several lines, unlike the listing commands, which print one object
  // per line.
  accountCommand("show", "print an account as JSON", [&](BackendStore& store) {
    auto account = store.findAccount(code);
    if (!account) return unknownAccount();
    out_ << describe(*account).dump(2) << "\n";
    return kDone;
  });

  auto* shared = app.add_subcommand("shared-names", "list nicknames that more than one account holds");
  shared->callback([&] {
    command = [&](BackendStore& store) {
      // One line per nickname, with its holders' codes and creation times, so an operator can tell
      // which account had the name first.
      for (const auto& nickname : store.sharedNicknames()) {
        nlohmann::ordered_json holders = nlohmann::ordered_json::array();
        for (const auto& a : nickname.accounts)
          holders.push_back({{"code", a.code}, {"name", a.name}, {"createdAt", a.createdAt}});
        out_ << nlohmann::ordered_json{{"name", nickname.name}, {"accounts", holders}}.dump() << "\n";
      }
      return kDone;
    };
  });

  bool pendingOnly = false;
  auto* outbox = app.add_subcommand("outbox", "print the mail the backend sent or has still to send");
  outbox->add_flag("--pending", pendingOnly, "only mail not yet delivered");
  outbox->callback([&] {
    command = [&](BackendStore& store) {
      for (const auto& m : store.outbox(pendingOnly)) {
        nlohmann::ordered_json j{{"id", m.id}, {"to", m.to}, {"subject", m.subject}, {"body", m.body},
                                 {"createdAt", m.createdAt}};
        // Mail not delivered yet prints `"sentAt": null`.
        j["sentAt"] = m.sentAt ? nlohmann::ordered_json(*m.sentAt) : nlohmann::ordered_json(nullptr);
        out_ << j.dump() << "\n";
      }
      return kDone;
    };
  });

  int ledgerLimit = 100;
  auto* ledger = app.add_subcommand("ledger", "print an account's ledger rows, newest first, one JSON line each");
  ledger->add_option("code", code, "account code")->required();
  ledger->add_option("--limit", ledgerLimit, "most rows")->capture_default_str();
  ledger->callback([&] {
    if (ledgerLimit < 1) throw Usage{"--limit must be at least 1"};
    command = [&](BackendStore& store) {
      auto rows = store.ledger(code, ledgerLimit);
      // No value means no such account. An account without ledger rows gives an empty list
      // instead, prints nothing and ends with `kDone`.
      if (!rows) {
        return unknownAccount();
      }
      for (const auto& r : *rows) {
        // Numbers print as numbers; item lists and roles as their texts.
        nlohmann::ordered_json j{{"balance", r.balance}};
        j["old"] = r.oldText ? nlohmann::ordered_json(*r.oldText) : nlohmann::ordered_json(r.oldValue);
        j["new"] = r.newText ? nlohmann::ordered_json(*r.newText) : nlohmann::ordered_json(r.newValue);
        j["at"] = r.at;
        j["source"] = r.source;
        // The flag and the note appear only when they say something, so a reader of the lines must
        // treat both keys as optional.
        if (r.refused) j["refused"] = true;
        if (!r.note.empty()) j["note"] = r.note;
        out_ << j.dump() << "\n";
      }
      return kDone;
    };
  });

  // The period includes `from` and excludes `until`. Both stay optional until the callback fills
  // in the defaults, which lets it tell "not given" from 0.
  std::optional<int64_t> from, until;
  std::map<std::string, int64_t> limits;
  auto* gains = app.add_subcommand(
      "gains", "print the accounts whose gains in a period exceed a limit, one JSON line each");
  gains->add_option("--from", from, "start of the period, unix seconds (default: a day before --to)");
  gains->add_option("--to", until, "end of the period, unix seconds, not included (default: now)");
  // The options keep references to the values in this map. A `std::map` doesn't move its elements
  // when more are added, so the references from earlier rounds of the loop stay valid.
  std::map<std::string, std::optional<int64_t>> limitOptions;
  for (const char* balance : kLedgerBalances)
    gains->add_option(std::string("--") + balance, limitOptions[balance],
                      std::string("most ") + balance + " an account may gain in the period");
  gains->callback([&] {
    for (const auto& [balance, limit] : limitOptions)
      if (limit) {
        if (*limit < 0) throw Usage{"limits must be 0 or more"};
        // Only limits that were given enter `limits`, and 0 is a real one: it reports any gain at
        // all.
        limits[balance] = *limit;
      }
    if (limits.empty()) throw Usage{"give at least one limit: --coins, --gems, --trophies, --level, --cards or --exp"};
    if (!until)  // the period ends after the current second, so what happened in it counts
      until = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count() + 1;
    // Depends on `until` being settled above. With `--to 100000` alone the period starts at 100000
    // - 86400 = 13600.
    if (!from) from = *until - kDaySeconds;
    if (*from >= *until) throw Usage{"--from must come before --to"};
    command = [&](BackendStore& store) {
      for (const auto& account : store.gainsAbove(*from, *until, limits)) {
        nlohmann::ordered_json over = nlohmann::ordered_json::array();
        // "gains" shows what the store reports, while "over" names just the balances past their
        // limit. The comparison is strict: with a limit of 500, a gain of 500 is not named and 501
        // is.
        for (const auto& [balance, gain] : account.gains)
          if (auto l = limits.find(balance); l != limits.end() && gain > l->second) over.push_back(balance);
        nlohmann::ordered_json j{{"code", account.code}, {"name", account.name}, {"gains", account.gains},
                                 {"over", over}};
        if (account.refused > 0) j["refused"] = account.refused;  // uploads the backend would not store
        out_ << j.dump() << "\n";
      }
      return kDone;
    };
  });

  BalanceCorrection correction;
  // Maps each option name to its field in `correction`, so adding the options and checking their
  // ranges run over the same list. The pointers hold as long as `correction` stays in place.
  std::map<std::string, std::optional<int64_t>*> correctionOptions{
      {"coins", &correction.coins}, {"gems", &correction.gems},   {"trophies", &correction.trophies},
      {"level", &correction.level}, {"cards", &correction.cards}, {"exp", &correction.exp}};
  auto* setBalance = app.add_subcommand("set-balance", "correct an account's balances, with a ledger row each");
  setBalance->add_option("code", code, "account code")->required();
  for (const auto& [balance, into] : correctionOptions)
    setBalance->add_option("--" + balance, *into, "the new " + balance);
  setBalance->add_option("--reason", correction.reason, "why, for the ledger")->required();
  setBalance->callback([&] {
    bool any = false;
    for (const auto& [balance, value] : correctionOptions) {
      if (!value->has_value()) continue;
      any = true;
      // The values are read as 64-bit numbers, so 2147483648 still parses and is refused here with
      // a clear message.
      if (**value < 0 || **value > INT32_MAX) throw Usage{"--" + balance + " must be 0 to 2147483647"};
    }
    // A level of 0 passes the common range check above, but accounts start at level 1.
    if (correction.level && *correction.level < 1) throw Usage{"--level must be at least 1"};
    if (!any) throw Usage{"give at least one of --coins, --gems, --trophies, --level, --cards or --exp"};
    // `required()` only demands that the option is given, so an empty reason has to be caught
    // here.
    if (!isPlainText(correction.reason) || correction.reason.empty()) throw Usage{"--reason must be plain text"};
    command = [&](BackendStore& store) {
      if (store.setBalances(code, correction) != SetBalancesResult::Set) return unknownAccount();
      out_ << "balances of " << code << " set\n";
      return kDone;
    };
  });

  // The callbacks run inside this block, so `Usage` can come out of it just like CLI11's own
  // errors. Help is caught before `ParseError`, its base class, as it is a success and goes to
  // `out_`.
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 reads a vector from its back
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out_ << app.help();
    return kDone;
  } catch (const CLI::ParseError& e) {
    err_ << e.what() << "\n" << "run with --help for the commands\n";
    return kUsage;
  } catch (const Usage& u) {
    err_ << u.message << "\n";
    return kUsage;
  }
  // Calling an empty `std::function` would throw, so a parse that set no command ends as a usage
  // error.
  if (!command) return kUsage;

  auto opened = BackendStore::open(db, 1);
  if (!opened.store) {
    err_ << opened.error << "\n";
    return kFailure;
  }
  try {
    // A `StoreError` from the command becomes an exit code here; lines already written to `out_`
    // before the fault stay written.
    return command(*opened.store);
  } catch (const StoreError& e) {
    err_ << "database fault: " << e.what() << "\n";
    return kFailure;
  }
}

}  // namespace tarrow::backend
