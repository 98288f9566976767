// The optional HTTPS listener: the same endpoints over TLS with the configured certificate.
#include <curl/curl.h>

#include <cstdlib>

#include "BackendFixture.h"
#include "RawConnection.h"

namespace tarrow::backend::testing {
namespace {

// Runs the backend with a second, TLS port and a throwaway self-signed certificate, then calls
// that port with libcurl and with plain HTTP. SetUp has openssl write the key and certificate,
// withTls points a copy of the settings at them, restart applies the copy, and httpsGet uses the
// certificate as its CA file. libcurl may deliver a body in several pieces, so this callback
// appends, and it returns the full byte count because any other value aborts the transfer.
size_t collect(char* data, size_t size, size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

class HttpsListener : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() / ("tarrow-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // -nodes leaves the key without a passphrase, so nothing prompts for one. The name localhost
    // must match the host in httpsGet's URL, or certificate verification fails.
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 1 -keyout " +
                       (dir_ / "key.pem").string() + " -out " + (dir_ / "cert.pem").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
  }
  void TearDown() override {
    BackendTest::TearDown();
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  BackendSettings withTls() {
    BackendSettings tls = settings;
    // Port 0 lets the system pick a free port; httpsPort() tells which one it was.
    tls.httpsListen = "127.0.0.1:0";
    tls.https = {(dir_ / "cert.pem").string(), (dir_ / "key.pem").string()};
    return tls;
  }
  /// A GET over HTTPS that trusts only the test certificate; the status, or 0 when TLS failed.
  int httpsGet(const std::string& file, std::string& body) {
    CURL* c = curl_easy_init();
    std::string url = "https://localhost:" + std::to_string(server().httpsPort()) + settings.basePath + file;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_CAINFO, (dir_ / "cert.pem").c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    // curl_easy_setopt is variadic and reads a long here, hence the L suffix.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
    long status = 0;
    if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    return static_cast<int>(status);
  }

  std::filesystem::path dir_;
};

TEST_P(HttpsListener, ServesTheEndpointsOverTlsBesideThePlainListener) {
  EXPECT_EQ(server().httpsPort(), 0);  // off unless configured
  restart(withTls());
  ASSERT_GT(server().httpsPort(), 0);
  std::string body;
  EXPECT_EQ(httpsGet("version.php", body), 200);
  EXPECT_NE(body.find("\"version\""), std::string::npos);
  EXPECT_EQ(get("version.php").status, 200);
  // Plain HTTP on the TLS port gets no answer.
  RawConnection plain(server().httpsPort());
  plain.send("GET /seg/cod/version.php HTTP/1.1\r\nHost: t\r\n\r\n");
  EXPECT_EQ(plain.answer().status, 0);
}

TEST_P(HttpsListener, AMissingCertificateStopsTheStart) {
  auto opened = BackendStore::open(database().url(), 1);
  ASSERT_TRUE(opened.store) << opened.error;
  // Only the certificate path is broken and the key stays valid, so the start error has to be
  // about the certificate.
  BackendSettings broken = withTls();
  broken.https.certificate = (dir_ / "absent.pem").string();
  BackendServer server(opened.store, broken);
  auto started = server.start();
  EXPECT_NE(started.error.find("certificate"), std::string::npos) << started.error;
}

INSTANTIATE_TEST_SUITE_P(Stores, HttpsListener, ::testing::Values(StoreKind::Sqlite), storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
