/*
 * Checks TerminalDayReader against lines written through the terminal's own log routine by
 * WrittenLog, which advances the clock one second before each line from 09:00:00.
 */
#include "support/terminal_days.h"

#include <gtest/gtest.h>

#include "support/testing/written_logs.h"

namespace morvalen::support {
namespace {

// Approvals add 12,000 + 30,000 = 42,000; refusals add 5,000 (code 17) + 9,000 (code 23) = 14,000.
// Cancel kind "7" is an ordinary cancellation.
TEST(TerminalDays, CountsAndAddsUpEachKindOfOutcome) {
  testing::WrittenLog log;
  log.TerminalRequest("0500", "12000");
  log.TerminalResponse("00");
  log.TerminalRequest("0500", "30000");
  log.TerminalResponse("00");
  log.TerminalRequest("0500", "5000");
  log.TerminalResponse("17");
  log.TerminalRequest("0600", "12000", "7");
  log.TerminalResponse("00");
  log.TerminalRequest("0600", "9000", "7");
  log.TerminalResponse("23");
  log.TerminalRequest("0700", "0");
  log.TerminalResponse("00");
  // No answer within the time: the terminal cancels on its own and never reads that answer.
  log.TerminalRequest("0500", "7000");
  // This automatic cancellation books the pending 7,000 approval as unanswered and leaves nothing
  // pending.
  log.TerminalRequest("0600", "7000", "2");
  log.TerminalRequest("0500", "1000");
  // The 1,000 approval counts as not sent, so it is neither unanswered nor refused.
  log.TerminalNotSent();
  TerminalDay day = log.Day();
  EXPECT_EQ(day.approvals.count, 2);
  EXPECT_EQ(day.approvals.won, 42000);
  EXPECT_EQ(day.cancellations.count, 1);
  EXPECT_EQ(day.cancellations.won, 12000);
  EXPECT_EQ(day.refusals.count, 2);
  EXPECT_EQ(day.refusals.won, 14000);
  EXPECT_EQ((day.refusal_codes), (std::map<std::string, int>{{"17", 1}, {"23", 1}}));
  EXPECT_EQ(day.unanswered.count, 1);
  EXPECT_EQ(day.unanswered.won, 7000);
  EXPECT_EQ(day.automatic_cancellations, 1);
  EXPECT_EQ(day.balance_inquiries, 1);
  EXPECT_EQ(day.not_sent, 1);
  // The first request is logged at 09:00:01, one second after the starting clock.
  EXPECT_EQ(day.first_ms, (9 * 3600 + 1) * 1000);
  EXPECT_EQ(day.unreadable_lines, 0);
}

TEST(TerminalDays, UnreadableLinesAreCountedAndTheDayGoesOn) {
  testing::WrittenLog log;
  log.TerminalRequest("0500", "12000");
  log.TerminalRaw("[ Resp 09:00:0");  // cut by a crash
  // The leading CRLF ends the cut line, so it and this other program's line count as two
  // unreadable lines; the 12,000 request becomes unanswered when the next request arrives.
  log.TerminalRaw("\r\n[ 1.0.0.1 ] [ 09:00:03.000 ] [ L1 ] [ 1     ] [ ## ] [ another program ] \r\n");
  log.TerminalRequest("0500", "3000");
  log.TerminalResponse("00");
  TerminalDay day = log.Day();
  EXPECT_EQ(day.unreadable_lines, 2);
  EXPECT_EQ(day.unanswered.count, 1) << "the cut response never arrived whole";
  EXPECT_EQ(day.approvals.count, 1);
  EXPECT_EQ(day.approvals.won, 3000);
}

}  // namespace
}  // namespace morvalen::support
