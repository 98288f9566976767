// Recovery mail delivered over SMTP when a server is configured.
#include "BackendFixture.h"
#include "SmtpReceiver.h"

namespace tarrow::backend::testing {
namespace {

class RecoveryMail : public BackendTest {};

TEST_P(RecoveryMail, DeliveredMailIsStampedSent) {
  SmtpReceiver smtp;
  BackendSettings withSmtp = settings;
  withSmtp.smtp.url = "smtp://127.0.0.1:" + std::to_string(smtp.port());
  withSmtp.smtp.from = "suporte@tarrow.example";
  restart(withSmtp);
  registerAccount("ABC123", "Ana");
  ASSERT_EQ(postForm("updateEmail.php", {{"cod", "ABC123"}, {"email", "ana@exemplo.com"}}).body, "true");
  ASSERT_EQ(postForm("sendEmail.php", {{"email", "ana@exemplo.com"}}).body, "1");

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
  EXPECT_EQ(store().outbox(true).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, RecoveryMail, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
