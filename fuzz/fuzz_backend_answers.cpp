// The client's readers of backend answers on any text: the plain-text parsers and the JSON
// records of the profile, the version check and the ranking never fail badly, and what they
// accept keeps their promises.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/crypto/IdentityTicket.h"
#include "platform/web/JsonRecord.h"
#include "profile/BackendAnswers.h"
#include "profile/PlayerInfo.h"
#include "profile/versionInfo.h"

using namespace tarrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  answers::isScriptFault(text);
  answers::parseRanking(text);
  answers::parseOwnPosition(text);
  answers::parseMailbox(text);
  answers::recoveryAccepted(text);
  answers::nicknameChanged(text);
  answers::parseDecimal(text);
  if (auto t = answers::parseIdentityTicket(text)) {
    if (t->size() > kMaxTicketBytes || !t->starts_with("t1.")) std::abort();
    checkTicket(*t, "secret", 0);
  }
  PlayerInfo info;
  fromJson(text, info);
  versionInfo version;
  fromJson(text, version);
  return 0;
}
