#pragma once
// One player account as the backend keeps it. The member defaults are a new account's
// starting values: level 1, nothing owned (item lists are "_"), no currency, not verified.
#include <cstdint>
#include <optional>
#include <string>

namespace tarrow::backend {

struct Account {
  int64_t id = 0;
  std::string code;  ///< the account code: the only credential, never logged in full
  std::string name;  ///< nickname
  int32_t level = 1;
  int32_t exp = 0;
  int32_t trophies = 0;
  int32_t money = 0;  ///< coins
  int32_t cash = 0;   ///< gems
  int32_t selectedAvatar = 1;
  int32_t cardRoom = 0;
  std::string avatars = "_";  ///< owned-item lists: "_" then ids joined by "_"
  std::string effects = "_";
  std::string accessories = "_";
  std::string skins = "_";
  std::string emotes = "_";
  std::string status;          ///< role, set by operators: "", "vip", "gm", "adm", …
  std::string verified = "nao";  ///< "sim" for a verified account
  std::string guild;
  bool suspended = false;
  std::optional<std::string> email;
  int64_t createdAt = 0;  ///< unix seconds
  int64_t saveCount = 0;  ///< the save counter of the newest upload stored
  int32_t nicknameCards = 0;  ///< nickname cards bought and not yet used: each pays for one rename
};

/// The fields a profile upload may change; an absent one keeps the stored value.
struct ProfileUpload {
  std::optional<int32_t> level, exp, selectedAvatar, cash, money, trophies, cardRoom;
  std::optional<std::string> accessories, skins, avatars, emotes, effects;
  /// The device's save counter: one more with every upload, so an older snapshot that arrives
  /// after a newer one is refused. Absent from clients that predate it.
  std::optional<int64_t> saveCount;
  std::string source;  ///< the sender's address, for the ledger
};

}  // namespace tarrow::backend
