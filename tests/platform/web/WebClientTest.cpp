/*
 * Tests WebClient over real loopback sockets, against routes that echo what they received, return
 * a chosen status, answer late or send too much. The fixture registers the routes and starts the
 * server; many tests pass a request's Completion to await, which steps the App until it is
 * fulfilled. Posted bodies are turned back into ordered JSON pair lists and compared with the list
 * asJson makes of the sent fields. The Gate shared by fixture and tests blocks the /held route
 * until it is opened, which gives a transfer that stays in flight for the cancellation, timeout
 * and real-time tests.
 */
#include "platform/web/WebClient.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <thread>

#include "platform/engine/App.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/web/Gate.h"
#include "fixtures/TestHttpServer.h"

namespace tarrow {
namespace {

using test::Gate;
using test::TestHttpServer;

// Texts that break naive encoders: separators of both encodings, non-ASCII, empty, line breaks.
const FormFields kTrickyFields = {
    {"cod", "AB12cd"},
    {"name", "João Ação ✓"},
    {"symbols", "a&b=c%d+e f"},
    {"empty", ""},
    {"lines", "one\r\ntwo\n--boundary?"},
    {"quote", "say \"hi\"; x=1"},
};

/// The fields of a multipart body as they arrived, in order.
nlohmann::ordered_json readMultipart(const httplib::ContentReader& reader) {
  auto fields = nlohmann::ordered_json::array();
  // The first callback begins a field and the second appends data to the latest one, because
  // httplib may deliver a value in several pieces. A field without data keeps its empty string.
  reader(
      [&](const httplib::MultipartFormData& part) {
        // Adds a two-element array, not an object member, so order and repeated names survive.
        fields.push_back({part.name, ""});
        return true;
      },
      [&](const char* data, size_t length) {
        fields.back()[1] = fields.back()[1].get<std::string>() + std::string(data, length);
        return true;
      });
  return fields;
}

/// The fields of a URL-encoded body in order, decoded as a form server decodes them.
nlohmann::ordered_json readUrlForm(const std::string& body) {
  auto fields = nlohmann::ordered_json::array();
  httplib::detail::split(body.data(), body.data() + body.size(), '&', [&](const char* b, const char* e) {
    std::string pair(b, e);
    auto eq = pair.find('=');
    // Only the first '=' separates name and value. Without one, find returns npos, substr(0, npos)
    // is the whole piece and the value is empty. The flag true turns '+' into a space, so
    // "a%26b+c" becomes "a&b c".
    fields.push_back({httplib::detail::decode_url(pair.substr(0, eq), true),
                      eq == std::string::npos ? "" : httplib::detail::decode_url(pair.substr(eq + 1), true)});
  });
  return fields;
}

// Builds the same [name, value] arrays as the two readers, so one equality check covers order,
// names and values together.
nlohmann::ordered_json asJson(const FormFields& fields) {
  auto out = nlohmann::ordered_json::array();
  for (const auto& [name, value] : fields) out.push_back({name, value});
  return out;
}

class WebClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& r = server.routes();
    r.Get("/version.php", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"version":"1.0"})", "application/json");
    });
    r.Get("/rank.php", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("cod=" + req.get_param_value("cod"), "text/plain");
    });
    // Taking a ContentReader leaves the body unread until the handler pulls it, which
    // readMultipart does while the answer is being built.
    r.Post("/multipart", [](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
      nlohmann::ordered_json answer = {{"type", req.get_header_value("Content-Type")}, {"fields", readMultipart(reader)}};
      res.set_content(answer.dump(), "application/json");
    });
    // Answers with two decodings of one body: req.params is httplib's own, which does not keep the
    // sending order, so the ordered list is read from req.body.
    r.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      nlohmann::ordered_json params = nlohmann::ordered_json::object();
      for (const auto& [name, value] : req.params) params[name] = value;
      nlohmann::ordered_json answer = {{"type", req.get_header_value("Content-Type")},
                                       {"fields", readUrlForm(req.body)},
                                       {"params", params}};
      res.set_content(answer.dump(), "application/json");
    });
    r.Get("/status", [](const httplib::Request& req, httplib::Response& res) {
      // std::stoi throws on a missing or non-numeric code, so requests to this route must carry
      // one.
      res.status = std::stoi(req.get_param_value("code"));
      res.set_content("answer " + req.get_param_value("code"), "text/plain");
    });
    r.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the network taking its time
      res.set_content("late", "text/plain");
    });
    r.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
      gate.wait();
      res.set_content("released", "text/plain");
    });
    r.Get("/sized", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/plain");  // announces its length
    });
    r.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
      // Chunked transfer announces no total, so a client can only notice the size while reading:
      // 10 pieces of 500 bytes make 5000, as many as /sized sends.
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 10; ++i) sink.write(std::string(500, 'x').data(), 500);
        sink.done();
        return true;
      });
    });
    server.start();
  }
  // Releases handlers still blocked on /held before the members are destroyed, because the server
  // has to wait for its running handlers when it shuts down.
  void TearDown() override { gate.open(); }

  /// Steps frames until the completion is fulfilled (virtual time waits, so one frame does).
  WebResponse await(const Completion<WebResponse>& c) {
    app.runUntil([&] { return c.done(); }, 30.0);
    // The fallback status -1 differs from the 0 that failed transfers report, so a completion that
    // was never fulfilled cannot pass for an expected failure.
    return c.done() ? c.value() : WebResponse{false, -1, {}, "never answered"};
  }

  Gate gate;  // before the server: handlers may still wait on it while the server stops
  TestHttpServer server;
  App app;
  // Must follow app, whose shared client it refers to. Destruction runs in reverse, so app and its
  // client go before the server and the gate.
  WebClient& web = app.shared<WebClient>();
};

TEST_F(WebClientTest, GetReadsStatusAndBodyAndPassesTheQuery) {
  WebResponse v = await(web.get(server.url("/version.php")));
  EXPECT_TRUE(v.ok) << v.error;
  EXPECT_EQ(v.status, 200);
  EXPECT_EQ(v.body, R"({"version":"1.0"})");
  EXPECT_EQ(v.error, "");

  WebResponse r = await(web.get(server.url("/rank.php?cod=X7k2Q9")));
  EXPECT_EQ(r.body, "cod=X7k2Q9");
  EXPECT_EQ(web.inFlight(), 0u);
}

TEST_F(WebClientTest, MultipartFieldsArriveInOrderAndIntact) {
  WebResponse r = await(web.postMultipart(server.url("/multipart"), kTrickyFields));
  ASSERT_TRUE(r.ok) << r.error;
  auto answer = nlohmann::ordered_json::parse(r.body);
  // rfind with position 0 can match only at the start, which makes this a prefix test; the
  // boundary text after it may vary.
  EXPECT_EQ(answer["type"].get<std::string>().rfind("multipart/form-data; boundary=", 0), 0u) << answer["type"];
  EXPECT_EQ(answer["fields"], asJson(kTrickyFields));
}

TEST_F(WebClientTest, UrlEncodedFieldsArriveInOrderAndIntact) {
  WebResponse r = await(web.postForm(server.url("/form"), kTrickyFields));
  ASSERT_TRUE(r.ok) << r.error;
  auto answer = nlohmann::ordered_json::parse(r.body);
  EXPECT_EQ(answer["type"], "application/x-www-form-urlencoded");
  EXPECT_EQ(answer["fields"], asJson(kTrickyFields));
  // Looking values up by name works because the names in kTrickyFields are all different.
  for (const auto& [name, value] : kTrickyFields) EXPECT_EQ(answer["params"][name], value) << name;
}

TEST_F(WebClientTest, OnlyTwoHundredsAreSuccessAndBodiesAreKept) {
  struct Case {
    int code;
    bool ok;
  };
  // 200 and 299 are the edges of the success range. A 302 counts as a failure like 404 or 503, yet
  // its body is kept and the error reads "HTTP 302".
  for (Case c : {Case{200, true}, Case{201, true}, Case{299, true}, Case{302, false}, Case{404, false},
                 Case{500, false}, Case{503, false}}) {
    WebResponse r = await(web.get(server.url("/status?code=" + std::to_string(c.code))));
    EXPECT_EQ(r.ok, c.ok) << c.code;
    EXPECT_EQ(r.status, c.code);
    EXPECT_EQ(r.body, "answer " + std::to_string(c.code));
    EXPECT_EQ(r.error, c.ok ? "" : "HTTP " + std::to_string(c.code));
  }
}

TEST_F(WebClientTest, TransferFailuresReportStatusZeroAndAnError) {
  TestHttpServer closed;
  closed.start();
  std::string refused = closed.url("/version.php");
  closed.stop();  // nothing listens on that port any more
  // Three failures that happen before any HTTP status exists: a refused connection, a URL without
  // a host and a scheme that is not HTTP.
  for (const std::string& url : {refused, std::string("http://"), std::string("ftp://127.0.0.1/x")}) {
    WebResponse r = await(web.get(url));
    EXPECT_FALSE(r.ok) << url;
    EXPECT_EQ(r.status, 0) << url;
    EXPECT_FALSE(r.error.empty()) << url;
  }
  // The same holds for posts.
  WebResponse p = await(web.postMultipart(refused, kTrickyFields));
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.status, 0);
}

// Slow, quick and failing requests sent together must all be fulfilled by a single step. That step
// waits out the 150 ms of /slow in real time while the game clock moves by only 1/60 s.
TEST_F(WebClientTest, OnVirtualTimeEveryAnswerArrivesInTheNextFrame) {
  auto slow = web.get(server.url("/slow"));
  auto fast = web.postForm(server.url("/form"), {{"a", "1"}});
  auto failed = web.get("http://127.0.0.1:1/");
  EXPECT_EQ(web.inFlight(), 3u);
  EXPECT_FALSE(slow.done());  // never answered synchronously
  double before = app.time();
  app.step();
  EXPECT_TRUE(slow.done());
  EXPECT_TRUE(fast.done());
  EXPECT_TRUE(failed.done());
  EXPECT_EQ(slow.value().body, "late");
  EXPECT_DOUBLE_EQ(app.time(), before + 1.0 / 60.0);  // one frame of game time, whatever the wait
  EXPECT_EQ(web.inFlight(), 0u);
}

// Sends one request from a routine and records the frame before asking and the frame after
// resuming. The url must be set before the first frame runs, since Start launches the routine that
// reads it.
class Fetcher : public Component {
 public:
  std::string url;
  std::optional<WebResponse> answer;
  uint64_t askedFrame = 0;
  uint64_t answeredFrame = 0;

  void Start() override { startRoutine(fetch()); }

 private:
  Routine fetch() {
    askedFrame = app().clock().frameCount();
    // The routine is suspended here, so answer and answeredFrame are written only if it is
    // resumed; until then answer stays empty.
    answer = co_await app().shared<WebClient>().get(url);
    answeredFrame = app().clock().frameCount();
  }
};

TEST_F(WebClientTest, AnAwaitingRoutineResumesInTheFrameAfterItsRequest) {
  auto* fetcher = app.createObject("fetcher")->addComponent<Fetcher>();
  fetcher->url = server.url("/slow");
  // One frame starts the routine and sends, the next brings the answer, and the third is spare, so
  // a late resume would show up in the frame numbers.
  app.runFrames(3);
  ASSERT_TRUE(fetcher->answer.has_value());
  EXPECT_EQ(fetcher->answer->body, "late");
  EXPECT_EQ(fetcher->answeredFrame, fetcher->askedFrame + 1);
}

TEST_F(WebClientTest, ARoutineDestroyedBeforeTheAnswerIsDroppedQuietly) {
  GameObject* object = app.createObject("fetcher");
  auto* fetcher = object->addComponent<Fetcher>();
  fetcher->url = server.url("/held");
  app.step();  // the routine starts and sends
  ASSERT_EQ(web.inFlight(), 1u);
  app.destroyImmediate(object);  // its routine goes with it, the transfer stays in flight
  ASSERT_EQ(web.inFlight(), 1u);
  // The gate has to open before the next frames, because on virtual time a frame waits for the
  // transfer.
  gate.open();
  app.runFrames(3);  // the answer arrives with nobody left to resume
  EXPECT_EQ(web.inFlight(), 0u);
  EXPECT_EQ(app.findObjectOfType<Fetcher>(), nullptr);
  EXPECT_EQ(app.routines().runningCount(), 0u);
}

TEST_F(WebClientTest, DestroyingTheAppWithTransfersInFlightCancelsThem) {
  // Declared outside the block so that it outlives the App: the result must still be readable
  // after the client that produced it is gone.
  Completion<WebResponse> pending;
  {
    App device;
    auto* fetcher = device.createObject("fetcher")->addComponent<Fetcher>();
    fetcher->url = server.url("/held");
    // This step starts the routine, which sends the first request. The second is sent directly
    // below, so a routine and a plain holder are both waiting when device is destroyed.
    device.step();
    pending = device.shared<WebClient>().get(server.url("/held"));
    ASSERT_EQ(device.shared<WebClient>().inFlight(), 2u);
  }
  ASSERT_TRUE(pending.done());
  EXPECT_FALSE(pending.value().ok);
  EXPECT_EQ(pending.value().status, 0);
  EXPECT_NE(pending.value().error.find("cancelled"), std::string::npos);
}

TEST_F(WebClientTest, OnRealTimeAPollNeverWaitsForTheNetwork) {
  AppOptions options;
  // On real time a frame must go on without the answer, unlike the fixture's virtual time, where
  // the step waits for it.
  options.time = TimeMode::Real;
  App device(options);
  auto& realWeb = device.shared<WebClient>();
  auto held = realWeb.get(server.url("/held"));
  device.runFrames(3);  // would stall until the gate's own limit if the poll waited
  EXPECT_FALSE(held.done());
  gate.open();
  device.runUntil([&] { return held.done(); }, 10.0);
  ASSERT_TRUE(held.done());
  EXPECT_EQ(held.value().body, "released");
}

TEST_F(WebClientTest, OversizedAnswersAndSlowServersFail) {
  WebOptions options;
  // Below the 5000 bytes both routes send. The announced length already gives /sized away, while
  // /chunked must be counted as it arrives; both have to end in the same error.
  options.maxResponseBytes = 4000;
  options.timeoutMs = 100;
  // A separate client with tight limits, leaving the shared one alone. Stepping the same app
  // drives it, so await works for both.
  WebClient limited(app, options);
  for (std::string path : {"/sized", "/chunked"}) {
    WebResponse r = await(limited.get(server.url(path)));
    EXPECT_FALSE(r.ok) << path;
    EXPECT_EQ(r.error, "response larger than 4000 bytes") << path;
  }
  // The gate stays closed here, so only the 100 ms limit can end this request; TearDown frees the
  // handler afterwards.
  WebResponse held = await(limited.get(server.url("/held")));
  EXPECT_FALSE(held.ok);
  // Leaving out the first letter accepts both "Timed out" and "timed out".
  EXPECT_NE(held.error.find("imed out"), std::string::npos) << held.error;
}

// Sets the limits as text before the App is built and reads them back as numbers from the shared
// client. The four values differ, so two swapped keys would be noticed.
TEST(WebClientLimitsTest, LimitsComeFromTheDeploymentSettings) {
  AppOptions options;
  options.config.set("web.connectTimeoutMs", "1500");
  options.config.set("web.timeoutMs", "2500");
  options.config.set("web.maxResponseBytes", "4096");
  options.config.set("web.virtualWaitMs", "700");
  App app(options);
  const WebOptions& o = app.shared<WebClient>().options();
  EXPECT_EQ(o.connectTimeoutMs, 1500);
  EXPECT_EQ(o.timeoutMs, 2500);
  EXPECT_EQ(o.maxResponseBytes, 4096u);
  EXPECT_EQ(o.virtualWaitMs, 700);
}

}  // namespace
}  // namespace tarrow
