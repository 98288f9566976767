// Recovery mail delivered over SMTP when a server is configured, after the answer (delivery
// runs on a thread of its own) and only over TLS unless plain text is allowed.
#include <thread>

#include "BackendFixture.h"
#include "SmtpReceiver.h"

namespace tarrow::backend::testing {
namespace {

// Follows recovery mail from the request through the outbox to an SMTP receiver. The answer of
// sendEmail.php comes before delivery, so tests wait with eventually() on the outbox or the log
// before they judge the result. outbox(true) lists the mail still pending, outbox(false) the sent
// mail as well.
class RecoveryMail : public BackendTest {
 protected:
  /// Waits (a few seconds at most) for the delivery thread to reach `done`.
  template <class Done>
  bool eventually(Done done) {
    // 500 waits of 10 ms make about five seconds. The condition is asked once more after the loop,
    // so a change during the last wait still counts.
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  }
  /// Restarts with that SMTP server, links Ana's address and asks for her recovery mail.
  void requestRecovery(const std::string& smtpUrl, bool allowPlainText) {
    BackendSettings withSmtp = settings;
    withSmtp.smtp.url = smtpUrl;
    withSmtp.smtp.from = "suporte@tarrow.example";
    withSmtp.smtp.allowPlainText = allowPlainText;
    restart(withSmtp);
    registerAccount("ABC123", "Ana");
    // ASSERT macros need a function returning void, and a failure leaves only this helper, not the
    // calling test.
    ASSERT_EQ(postForm("updateEmail.php", {{"cod", "ABC123"}, {"email", "ana@exemplo.com"}}).body, "true");
    ASSERT_EQ(postForm("sendEmail.php", {{"email", "ana@exemplo.com"}}).body, "1");
  }
  static std::string at(const SmtpReceiver& smtp) { return "smtp://127.0.0.1:" + std::to_string(smtp.port()); }
};

TEST_P(RecoveryMail, DeliveredMailIsStampedSent) {
  SmtpReceiver smtp;
  requestRecovery(at(smtp), true);  // the test receiver speaks no TLS
  // Waits for the stamp rather than for the message: once nothing is pending, the delivery is over
  // and the receiver's list can be read.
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
  requestRecovery("smtp://127.0.0.1:1", true);  // nothing listens there
  // The mail is pending from the moment it is queued, so the check below would pass before any
  // attempt was made. The log line shows that delivery was tried and failed.
  EXPECT_TRUE(eventually([&] { return logHas("kept in the outbox"); }));
  EXPECT_EQ(store().outbox(true).size(), 1u);
}

TEST_P(RecoveryMail, AServerWithoutTlsGetsNothingUnlessPlainTextIsAllowed) {
  SmtpReceiver smtp;
  requestRecovery(at(smtp), false);
  EXPECT_TRUE(eventually([&] { return logHas("kept in the outbox"); }));
  // The receiver may have recorded nothing at all, which is fine; what counts is that no recorded
  // data holds the account code.
  for (const auto& m : smtp.messages()) EXPECT_EQ(m.data.find("ABC123"), std::string::npos);
  EXPECT_EQ(store().outbox(true).size(), 1u);
}

TEST_P(RecoveryMail, ABurstOfRequestsQueuesOneMailAndHitsTheRequestLimit) {
  registerAccount("ABC123", "Ana");
  ASSERT_EQ(postForm("updateEmail.php", {{"cod", "ABC123"}, {"email", "ana@exemplo.com"}}).body, "true");
  int answered = 0, refused = 0;
  for (int i = 0; i < 30; ++i) {
    // Alternates the case of the same address. Were the two spellings taken as different
    // addresses, two mails would be queued instead of one.
    auto a = postForm("sendEmail.php", {{"email", i % 2 ? "ANA@exemplo.com" : "ana@exemplo.com"}});
    if (a.status == 200 && a.body == "1") ++answered;
    else if (a.status == 429 && !a.retryAfter.empty()) ++refused;
  }
  EXPECT_EQ(answered, static_cast<int>(settings.recoveryRequests.burst));
  // Also catches any answer that is neither an accepted request nor a 429 with a retry time, since
  // such an answer raises neither counter.
  EXPECT_EQ(refused, 30 - answered);
  EXPECT_EQ(store().outbox(false).size(), 1u) << "one mail per address per interval";
  // The test moves the clock itself; one refill period gives back one request.
  now += settings.recoveryRequests.refillSeconds;
  EXPECT_EQ(postForm("sendEmail.php", {{"email", "ana@exemplo.com"}}).status, 200);
}

TEST_P(RecoveryMail, OneMailPerAddressPerIntervalAndOldRowsArePruned) {
  registerAccount("ABC123", "Ana");
  registerAccount("DEF456", "Bia");
  ASSERT_EQ(store().linkEmail("ABC123", "ana@exemplo.com"), LinkResult::Linked);
  ASSERT_EQ(store().linkEmail("DEF456", "bia@exemplo.com"), LinkResult::Linked);
  int64_t t = 1'000'000;
  // A second store on the same database, with a clock read from t by reference, so changing t
  // moves its time without waiting.
  auto opened = BackendStore::open(database().url(), 1, [&] { return t; });
  ASSERT_TRUE(opened.store) << opened.error;
  BackendStore& clocked = *opened.store;
  Account ana = *clocked.findAccount("ABC123"), bia = *clocked.findAccount("DEF456");
  const int64_t interval = 300, keep = 7 * 86400;
  auto queue = [&](const Account& a) { return clocked.queueRecoveryMail(a, "s", "b", interval, keep); };

  auto first = queue(ana);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->to, "ana@exemplo.com");
  EXPECT_TRUE(queue(bia)) << "the interval is per address";
  // Ana's first mail is queued at 1,000,000. At 1,000,299 a second is refused, at 1,000,300 it is
  // accepted: the interval ends exactly after 300 seconds.
  t += interval - 1;
  EXPECT_FALSE(queue(ana));
  t += 1;
  EXPECT_TRUE(queue(ana));
  clocked.markSent(first->id);
  // Two mails for Ana and one for Bia; the refused request left no row.
  EXPECT_EQ(clocked.outbox(false).size(), 3u);
  // A week on, a new request drops every row older than the retention, sent or not.
  t += keep + 1;
  // The clock is now 604,801 seconds past the newest row, one more than the retention of 604,800,
  // so only the row queued by this call remains.
  EXPECT_TRUE(queue(bia));
  auto left = clocked.outbox(false);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].to, "bia@exemplo.com");
  EXPECT_EQ(left[0].createdAt, t);
}

INSTANTIATE_TEST_SUITE_P(Stores, RecoveryMail, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

}  // namespace
}  // namespace tarrow::backend::testing
