// Recovery mail delivered over SMTP when a server is configured, after the answer (delivery
// runs on a thread of its own) and only over TLS unless plain text is allowed.
#include <thread>

#include "BackendFixture.h"
#include "SmtpReceiver.h"

namespace tarrow::backend::testing {
namespace {

class RecoveryMail : public BackendTest {
 protected:
  /// Waits (a few seconds at most) for the delivery thread to reach `done`.
  template <class Done>
  bool eventually(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  }
  bool logHas(const std::string& text) {
    for (const auto& line : server().log().lines())
      if (line.text.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_P(RecoveryMail, DeliveredMailIsStampedSent) {
  SmtpReceiver smtp;
  BackendSettings withSmtp = settings;
  withSmtp.smtp.url = "smtp://127.0.0.1:" + std::to_string(smtp.port());
  withSmtp.smtp.from = "suporte@tarrow.example";
  withSmtp.smtp.allowPlainText = true;  // the test receiver speaks no TLS
  restart(withSmtp);
  registerAccount("ABC123", "Ana");
  ASSERT_EQ(postForm("updateEmail.php", {{"cod", "ABC123"}, {"email", "ana@exemplo.com"}}).body, "true");
  ASSERT_EQ(postForm("sendEmail.php", {{"email", "ana@exemplo.com"}}).body, "1");

  ASSERT_TRUE(eventually([&] { return !store().outbox(true).size(); }));
  auto received = smtp.messages();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].to, "<ana@exemplo.com>");
  EXPECT_EQ(received[0].from, "<suporte@tarrow.example>");
  EXPECT_NE(received[0].data.find("ABC123"), std::string::npos);
  EXPECT_NE(received[0].data.find("To: ana@exemplo.com"), std::string::npos);
  auto outbox = store().outbox(false);
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_TRUE(outbox[0].sentAt);
}

TEST_P(RecoveryMail, UndeliverableMailStaysPending) {
  BackendSettings nowhere = settings;
  nowhere.smtp.url = "smtp://127.0.0.1:1";  // nothing listens there
  nowhere.smtp.from = "suporte@tarrow.example";
  restart(nowhere);
  registerAccount("ABC123", "Ana");
  ASSERT_EQ(postForm("updateEmail.php", {{"cod", "ABC123"}, {"email", "ana@exemplo.com"}}).body, "true");
  EXPECT_EQ(postForm("sendEmail.php", {{"email", "ana@exemplo.com"}}).body, "1");
  EXPECT_TRUE(eventually([&] { return logHas("kept in the outbox"); }));
  EXPECT_EQ(store().outbox(true).size(), 1u);
}

TEST_P(RecoveryMail, AServerWithoutTlsGetsNothingUnlessPlainTextIsAllowed) {
  SmtpReceiver smtp;
  BackendSettings plain = settings;
  plain.smtp.url = "smtp://127.0.0.1:" + std::to_string(smtp.port());
  plain.smtp.from = "suporte@tarrow.example";
  restart(plain);
  registerAccount("ABC123", "Ana");
  ASSERT_EQ(postForm("updateEmail.php", {{"cod", "ABC123"}, {"email", "ana@exemplo.com"}}).body, "true");
  EXPECT_EQ(postForm("sendEmail.php", {{"email", "ana@exemplo.com"}}).body, "1");
  EXPECT_TRUE(eventually([&] { return logHas("kept in the outbox"); }));
  for (const auto& m : smtp.messages()) EXPECT_EQ(m.data.find("ABC123"), std::string::npos);
  EXPECT_EQ(store().outbox(true).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, RecoveryMail, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
