// The backend's form handling: a request body read whole and read in arbitrary pieces gives
// the same fields (or the same failure), within the field bounds; the fields then go to
// every endpoint over a real SQLite store, which answers each with a status and carries on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "server/backend/BackendApi.h"
#include "server/backend/FormParser.h"

using namespace tarrow::backend;

namespace {

constexpr size_t kMaxFieldBytes = 64;
constexpr size_t kMaxFields = 8;
constexpr std::string_view kMultipart = "multipart/form-data; boundary=XyZ";

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "form rule broken: %s\n", why);
  std::abort();
}

// The cut bytes set the sizes of the leading pieces, and whatever is left goes in as one last
// piece. With ncuts at 0 the loop never reads cuts, so null is accepted there and the body is fed
// whole.
FormParser parse(std::string_view type, std::string_view body, const uint8_t* cuts, size_t ncuts, bool* finished) {
  FormParser p;
  p.start(type, kMaxFieldBytes, kMaxFields);
  size_t at = 0;
  bool ok = true;
  for (size_t i = 0; i < ncuts && ok && at < body.size(); ++i) {
    // A piece is 0 to 16 bytes and stops at the end of the body: a cut of 40 asks for 6 bytes, but
    // takes 4 when only 4 are left.
    size_t n = std::min<size_t>(cuts[i] % 17, body.size() - at);
    ok = p.feed(body.substr(at, n));
    at += n;
  }
  if (ok && at < body.size()) ok = p.feed(body.substr(at));
  *finished = ok && p.finish();
  return p;
}

std::filesystem::path storePath() {
  static auto path = std::filesystem::temp_directory_path() / ("tarrow-fuzz-" + std::to_string(getpid()) + ".db");
  return path;
}

BackendApi& api() {
  static auto opened = BackendStore::open("sqlite:" + storePath().string(), 1);
  // Registered once, on the first call. The path was already built while opening the store, so it
  // is still alive when this handler runs at exit.
  static bool cleanUp = [] {
    return std::atexit([] {
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(storePath().string() + suffix);
    }) == 0;
  }();
  (void)cleanUp;
  static ServerLog log;
  static BackendSettings settings = [] {
    BackendSettings s;
    s.ticketSecret = "fuzz";
    s.lookups.burst = 1e9;
    return s;
  }();
  // Time moves on by one per reading and carries over between inputs, so it does not depend on the
  // machine's clock.
  static double clock = 0;
  static BackendApi instance(*opened.store, settings, log, [] { return clock += 1; });
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  bool multipart = data[0] & 1;
  size_t endpoint = data[1] % BackendApi::endpoints().size();
  // Holding the count to size - 3 keeps the cuts inside the input: with 5 bytes and a third byte
  // of 20, 4 cuts are asked for, 2 are taken and the body is empty.
  size_t ncuts = std::min<size_t>(data[2] % 16, size - 3);
  const uint8_t* cuts = data + 3;
  std::string_view body(reinterpret_cast<const char*>(data + 3 + ncuts), size - 3 - ncuts);
  std::string_view type = multipart ? kMultipart : "application/x-www-form-urlencoded";

  bool wholeOk = false, piecesOk = false;
  FormParser whole = parse(type, body, nullptr, 0, &wholeOk);
  FormParser pieces = parse(type, body, cuts, ncuts, &piecesOk);
  if (wholeOk != piecesOk || whole.failure() != pieces.failure()) fail("the pieces changed the outcome");
  // Both readings failed in the same way here, so there are no fields to hand to an endpoint.
  if (!wholeOk) return 0;
  if (whole.fields() != pieces.fields()) fail("the pieces changed the fields");
  if (whole.fields().size() > kMaxFields) fail("more fields than the bound");
  for (const auto& [name, value] : whole.fields())
    if (name.size() > kMaxFieldBytes || value.size() > kMaxFieldBytes) fail("a field over the bound");

  const auto& e = BackendApi::endpoints()[endpoint];
  ApiRequest request{"127.0.0.1", whole.fields(), {}};
  ApiReply reply = (api().*e.handler)(request);
  if (reply.status < 200 || reply.status > 599) fail("an answer without a status");
  return 0;
}
