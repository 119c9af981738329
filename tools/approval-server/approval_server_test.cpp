/*
 * Exercises the simulated approval server at the frame level: a shared scenario text is parsed
 * into a Scenario and handed to an ApprovalServer, requests are built as plain frames with the
 * approval library's formatters, and the answers are read back with its readers. Handle returns
 * only the answer frame, while Respond returns a Reply that also names the fault applied, so the
 * fault-scheduling tests use Respond. Each test builds its own server, so balances and fault
 * counters start fresh, but within a test every request changes the state the next one sees.
 * ParseScenario's accepted and refused fault texts are checked separately.
 */
#include "approval_server.h"

#include <gtest/gtest.h>

#include "approval/login_telegram.h"
#include "approval/telegram_frame.h"
#include "common/ansi_text.h"
#include "platform/text_codec.h"

namespace morvalen::tools {
namespace {

using approval::ReadTransactionResponse;
using approval::TransactionFields;
using common::FixField;

// Matches the [Card ...] section of TestScenario; Request puts it in CardData, so every request
// built here reaches that holder.
constexpr const char* kCard = "9410123456781234";

Scenario TestScenario() {
  std::string error;
  // Only two of the nine entitlements are filled, and the 0700 split fault has no "first" limit,
  // so it applies to every balance inquiry in every test using this scenario.
  auto s = ParseScenario(R"(
[Login]
business_number = 1234567890
auth_number = 246810
store_name = 바르도 센터
store_number = 000123456789
telephone = 02-555-0100
address = 서울 중구
[Card 9410123456781234]
student_name = 이하늘
school_name = 한빛학교
month_support = 300000
month_used = 20000
after_school_used = 5000
after_school_remain = 45000
entitlement1 = C01|100000|언어치료|T000000001|박선생
entitlement2 = C02|120000|미술치료|T000000002|최선생
[Faults]
0700 = split 3
)", error);
  EXPECT_TRUE(s) << error;
  // value_or keeps the test running on an empty scenario once the EXPECT above has reported the
  // parse error.
  return s.value_or(Scenario{});
}

// RespCode is always "00"; org_no and kind matter only for 0600 cancellations, where kind "7"
// cancels the approval named by org_no and kind "2" cancels the last open one, as the balance
// steps below show.
std::string Request(std::string type, std::string amount, std::string org_no = "", std::string kind = "0") {
  TransactionFields f;
  f.MsgType = type;
  f.RespCode = "00";
  f.CardData = kCard;
  f.Amount = amount;
  f.OrgApprovalNo = org_no;
  f.CancelKind = kind;
  return approval::BuildPlainFrame(approval::FormatTransactionBody(f));
}

std::string Login(std::string business, std::string auth) {
  // The login body is assembled by hand from a fixed header text, then the business number padded
  // to 15 columns and the auth number padded to 149.
  std::string body = "0100SPED20261216140305000000140305" "30" + FixField(business, false, 15) +
                     FixField(auth, false, 149);
  return approval::BuildPlainFrame(body);
}

TEST(ApprovalServerTest, LoginAcceptsTheConfiguredMerchantAndReturnsTheStoreBlock) {
  ApprovalServer server(TestScenario());
  const std::string accepted = server.Handle(Login("1234567890", "246810"));
  // The two characters at offset 39 are the response code: "00" when both numbers match [Login],
  // "16" for a wrong auth number or an unknown business number.
  EXPECT_EQ(common::AnsiMid(accepted, 39, 2), "00");
  // Like the terminal's own frames, the length field counts characters: the
  // store name and address in Hangul make it smaller than the byte count.
  EXPECT_EQ(accepted.substr(0, 4), "0" + std::to_string(common::CharLen(accepted.substr(4))));
  EXPECT_EQ(accepted.size(), 313u);
  approval::LoginResponse store = approval::ReadLoginResponse(accepted);
  EXPECT_EQ(store.Name, FixField(platform::Utf8ToAnsi("바르도 센터"), false, 60));
  EXPECT_EQ(store.Number, "000123456789");
  // Fields are padded with blanks to their width: the 11-character number gains two blanks to fill
  // 13 columns.
  EXPECT_EQ(store.Telephone, "02-555-0100  ");
  EXPECT_EQ(store.Address, FixField(platform::Utf8ToAnsi("서울 중구"), false, 150));
  EXPECT_EQ(common::AnsiMid(server.Handle(Login("1234567890", "wrong")), 39, 2), "16");
  EXPECT_EQ(common::AnsiMid(server.Handle(Login("999", "246810")), 39, 2), "16");
}

TEST(ApprovalServerTest, TransactionLengthFieldsCountCharacters) {
  ApprovalServer server(TestScenario());
  const std::string inquiry = server.Handle(Request("0200", "0"));
  EXPECT_EQ(inquiry.substr(0, 4), "0" + std::to_string(common::CharLen(inquiry.substr(4))));
  // 978 bytes minus the four length characters is 974; counting each Hangul character once must
  // give less.
  EXPECT_LT(std::stoi(inquiry.substr(0, 4)), 974) << "Hangul names and areas counted once";
}

TEST(ApprovalServerTest, CardInquiryAnswersWithNineEntitlements) {
  ApprovalServer server(TestScenario());
  const std::string response = server.Handle(Request("0200", "0"));
  // Four length characters plus the body and the nine-entry care appendix; entries beyond the two
  // configured come back blank.
  ASSERT_EQ(response.size(), 978u);
  auto entries = approval::ReadCareEntitlements(response);
  EXPECT_EQ(entries[1].care_code, "C02");
  EXPECT_EQ(entries[1].teacher_name, FixField(platform::Utf8ToAnsi("최선생"), false, 10));
  EXPECT_EQ(entries[2].care_code, "   ");
  // month_support 300000 minus month_used 20000, left-aligned in a nine-column field.
  EXPECT_EQ(ReadTransactionResponse(response).MonthRemain, "280000   ");
}

TEST(ApprovalServerTest, BalancesFollowApprovalsAndCancellations) {
  ApprovalServer server(TestScenario());
  struct Step {
    const char* name;
    std::string request;
    std::string code;
    std::string remain;  // MonthRemain after the step, trimmed; "" when rejected
  };
  // Approving 100000 takes the remainder from 280000 to 180000; its approval number is kept so a
  // later step can cancel it.
  TransactionFields first = ReadTransactionResponse(server.Handle(Request("0500", "100000")));
  ASSERT_EQ(first.RespCode, "00");
  ASSERT_EQ(first.MonthRemain, "180000   ");
  const std::string approval_no = first.ApprovalNo;
  // Traced from 180000: 180001 exceeds it (88); zero is refused (73); 30000 leaves 150000;
  // cancelling the first adds 100000 back (250000); a second cancel of it gives 23 and an unknown
  // number 22; the automatic cancel of the last returns the 30000 (280000) and, with nothing open,
  // gives 22.
  const Step steps[] = {
      {"over the monthly remainder", Request("0500", "180001"), "88", ""},
      {"zero amount", Request("0500", "0"), "73", ""},
      {"second approval", Request("0500", "30000"), "00", "150000"},
      {"cancel the first", Request("0600", "100000", approval_no, "7"), "00", "250000"},
      {"cancel it again", Request("0600", "100000", approval_no, "7"), "23", ""},
      {"cancel an unknown approval", Request("0600", "100000", "99999999", "7"), "22", ""},
      {"automatic cancellation of the last", Request("0600", "30000", "", "2"), "00", "280000"},
      {"automatic cancellation, nothing open", Request("0600", "30000", "", "2"), "22", ""},
      {"balance inquiry", Request("0700", "0"), "00", "280000"},
  };
  for (const Step& s : steps) {
    TransactionFields f = ReadTransactionResponse(server.Handle(s.request));
    EXPECT_EQ(f.RespCode, s.code) << s.name;
    // Rejected steps carry an empty remain, so their balance is not compared.
    if (!s.remain.empty()) {
      EXPECT_EQ(FixField(s.remain, false, 9), f.MonthRemain) << s.name;
    }
  }
  // The breakdown shows remainders as nine zero-padded digits; after_school_remain keeps the
  // scenario's 45000 because the approvals above draw only on the monthly support.
  auto breakdown = approval::ReadBalanceBreakdown(server.Handle(Request("0700", "0")));
  EXPECT_EQ(breakdown.therapy_remain, "000280000");
  EXPECT_EQ(breakdown.after_school_remain, "000045000");
}

TEST(ApprovalServerTest, UnknownCardsAndForcedRejectionsCarryTheirCodeAndText) {
  Scenario scenario = TestScenario();
  // A fault with first 0 applies to every 0500 request.
  scenario.faults["0500"] = {{Fault::Kind::kReject, 0, "51"}};
  ApprovalServer server(std::move(scenario));
  TransactionFields rejected = ReadTransactionResponse(server.Handle(Request("0500", "1000")));
  EXPECT_EQ(rejected.RespCode, "51");
  // A forced rejection comes with a fixed message text padded to 32 columns, not only the code.
  EXPECT_EQ(rejected.MessageText, FixField(platform::Utf8ToAnsi("재조회요망"), false, 32));
  std::string unknown = Request("0200", "0");
  // Overwrites the 16 card digits at offset 72 with a number that has no [Card] section, which
  // answers 17, as does an empty request.
  unknown.replace(72, 16, "1111222233334444");
  EXPECT_EQ(ReadTransactionResponse(server.Handle(unknown)).RespCode, "17");
  EXPECT_EQ(ReadTransactionResponse(server.Handle("")).RespCode, "17");
}

TEST(ScenarioTest, FaultsAreReadAndNonsenseIsRefused) {
  struct Case {
    const char* text;
    Fault::Kind kind;
    int value;
    const char* code;
    int first;
  };
  // Each case gives the kind, value, code and first count expected; "length ABCD" passes because
  // only the width of the length text is checked, and the double blank before "first" is
  // tolerated.
  const Case cases[] = {
      {"delay 11000", Fault::Kind::kDelay, 11000, "", 0},
      {"split 3", Fault::Kind::kSplit, 3, "", 0},
      {"garbage", Fault::Kind::kGarbage, 0, "", 0},
      {"reject 51", Fault::Kind::kReject, 0, "51", 0},
      {"silent", Fault::Kind::kSilent, 0, "", 0},
      {"corrupt", Fault::Kind::kCorrupt, 0, "", 0},
      {"cut 300", Fault::Kind::kCut, 300, "", 0},
      {"length 0450", Fault::Kind::kLength, 0, "0450", 0},
      {"length ABCD", Fault::Kind::kLength, 0, "ABCD", 0},
      {"silent first 1", Fault::Kind::kSilent, 0, "", 1},
      {"lose first 2", Fault::Kind::kLose, 0, "", 2},
      {"reject 91  first 2", Fault::Kind::kReject, 0, "91", 2},
  };
  for (const Case& c : cases) {
    std::string error;
    auto s = ParseScenario(std::string("[Faults]\n0500 = ") + c.text + "\n", error);
    ASSERT_TRUE(s) << c.text << ": " << error;
    ASSERT_EQ(s->faults["0500"].size(), 1u) << c.text;
    const Fault& f = s->faults["0500"][0];
    EXPECT_EQ(f.kind, c.kind) << c.text;
    EXPECT_EQ(f.value, c.value) << c.text;
    EXPECT_EQ(f.code, c.code) << c.text;
    EXPECT_EQ(f.first, c.first) << c.text;
  }
  // Refused: unknown kinds, a missing, non-numeric or non-positive argument, an argument to a kind
  // that takes none, codes of the wrong width, "first" without a positive count, and "first" with
  // no kind.
  for (const char* nonsense : {"explode", "delay", "delay soon", "cut", "cut -5", "length 045", "garbage 3",
                               "silent first", "silent first 0", "lose 3", "silent first x", "reject 5", "first 1"}) {
    std::string error;
    EXPECT_FALSE(ParseScenario(std::string("[Faults]\n0500 = ") + nonsense + "\n", error)) << nonsense;
    // The error message must quote the refused text.
    EXPECT_NE(error.find(nonsense), std::string::npos) << "the message names what it refused: " << error;
  }
  std::string error;
  // A non-number where an amount belongs refuses the whole scenario, not only that card.
  EXPECT_FALSE(ParseScenario("[Card 1]\nmonth_support = lots\n", error));
}

// "first N" limits a fault to the first N requests of its type; the others
// are answered as usual and each type counts its own.
TEST(ApprovalServerTest, AFaultOfTheFirstRequestsEndsAfterThem) {
  Scenario scenario = TestScenario();
  scenario.faults["0500"] = {{Fault::Kind::kReject, 0, "51", 2}};
  scenario.faults["0600"] = {{Fault::Kind::kSilent, 0, "", 1}};
  ApprovalServer server(std::move(scenario));
  // 0700 keeps the split fault of TestScenario, unlimited.
  EXPECT_EQ(server.Respond(Request("0700", "0")).fault.kind, Fault::Kind::kSplit) << "every balance inquiry";
  EXPECT_EQ(ReadTransactionResponse(server.Handle(Request("0500", "1000"))).RespCode, "51");
  // The silent fault on 0600 counts only 0600 requests, so the 0500 request before it has not used
  // up its one turn.
  EXPECT_EQ(server.Respond(Request("0600", "1000", "", "2")).fault.kind, Fault::Kind::kSilent);
  EXPECT_EQ(ReadTransactionResponse(server.Handle(Request("0500", "1000"))).RespCode, "51");
  // The third 0500 is past "first 2": no fault, and an ordinary approval with "00".
  ApprovalServer::Reply third = server.Respond(Request("0500", "1000"));
  EXPECT_EQ(third.fault.kind, Fault::Kind::kNone);
  EXPECT_EQ(ReadTransactionResponse(third.frame).RespCode, "00");
  EXPECT_EQ(server.Respond(Request("0600", "1000", "", "2")).fault.kind, Fault::Kind::kNone);
}

// Faults of one type separated by ";" follow each other: each "first N" one
// takes its N requests, then the next one takes over.
TEST(ApprovalServerTest, FaultsInSequenceTakeTheirRequestsInTurn) {
  std::string error;
  std::optional<Scenario> scenario =
      ParseScenario("[Faults]\n0600 = lose first 1; reject 91 first 2; delay 4000\n", error);
  ASSERT_TRUE(scenario) << error;
  scenario->cards = TestScenario().cards;
  ApprovalServer server(std::move(*scenario));
  std::vector<Fault::Kind> kinds;
  // Five cancellations: lose takes one, reject the next two, and delay, having no limit, every one
  // after.
  for (int i = 0; i < 5; ++i) kinds.push_back(server.Respond(Request("0600", "1000", "", "2")).fault.kind);
  EXPECT_EQ(kinds, (std::vector<Fault::Kind>{Fault::Kind::kLose, Fault::Kind::kReject, Fault::Kind::kReject,
                                             Fault::Kind::kDelay, Fault::Kind::kDelay}));
  // One unreadable part refuses the whole line, even after a valid one.
  EXPECT_FALSE(ParseScenario("[Faults]\n0600 = lose first 1; explode\n", error));
}

}  // namespace
}  // namespace morvalen::tools
