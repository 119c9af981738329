#include "approval/main_presenter.h"

#include "approval/ansi_text.h"
#include "approval/telegram_frame.h"
#include "approval/terminal_texts.h"
#include "approval/testing/recording_main_view.h"
#include "approval/testing/terminal_fixture.h"

namespace morvalen::approval {
namespace {

using C = MainControl;
using B = Background;
constexpr const char* kCard = "9410123456781234";

CareEntitlements ThreeTherapies() {
  CareEntitlements e{};
  e[0] = {"C01", "100000", Ansi("언어치료"), "T000000001", Ansi("박선생")};
  e[1] = {"C02", "120000", Ansi("미술치료"), "T000000002", Ansi("최선생")};
  e[2] = {"C03", "080000", Ansi("음악치료"), "T000000003", Ansi("정선생")};
  return e;
}

TransactionFields Answer(std::string_view type, std::string_view code) {
  TransactionFields f;
  f.MsgType = type;
  f.RespCode = code;
  f.TranDate = "20261216";
  f.TranTime = "093015";
  f.CardData = kCard;
  f.Amount = "12000";
  f.ApprovalNo = "A00000000001";
  f.MonthSupport = "300000";
  f.MonthUsed = "32000";
  f.MonthRemain = "268000";
  f.StudentName = Ansi("이하늘");
  f.SchoolName = Ansi("한빛특수학교");
  f.MessageText = Ansi("원거래 없음");
  return f;
}

std::string Frame(const TransactionFields& f) { return BuildPlainFrame(FormatTransactionBody(f)); }

class MainPresenterTest : public testing::TerminalFixture {
 public:
  MainPresenterTest() {
    Setting("ComInfo", "Name", Ansi("바르도 언어치료센터"));
    Setting("ComInfo", "Number", "000123456789");
    presenter_.Open(true);
  }
  // A card read and looked up, the first therapy shown.
  void ReadCard() {
    presenter_.SetCardRead(kCard);
    std::string frame = Frame(Answer("0200", "00"));
    presenter_.ApplyInquiry(ReadTransactionResponse(frame), ThreeTherapies());
  }
  // Pay pressed, connected and sent: the plain request frame.
  TransactionFields Pay() {
    presenter_.OnPayClicked();
    sck_main_.Accept();
    EXPECT_EQ(sck_main_.sent.size(), 1u);
    return ReadTransactionResponse(Plain(sck_main_.sent.back()));
  }
  struct Look {
    bool enabled;
    B background;
    bool border;
  };
  void ExpectLook(C control, Look look, const char* name) {
    const auto& c = view_.controls[control];
    EXPECT_EQ(c.enabled, look.enabled) << name;
    EXPECT_EQ(c.background, look.background) << name;
    EXPECT_EQ(c.border, look.border) << name;
  }

  testing::RecordingMainView view_;
  MainPresenter presenter_{services_, view_};
  testing::FakeTimer& time_main_ = Timer(0);
  testing::FakeSocket& sck_main_ = Socket(0);
  testing::FakeSocket& sck_main2_ = Socket(1);
};

TEST_F(MainPresenterTest, OpeningShowsTheStoreTheStartLineAndDisabledInputs) {
  EXPECT_EQ(view_.Utf8(C::kStoreName), "바르도 언어치료센터");
  EXPECT_EQ(view_.results, std::vector<std::string>{"프로그램이 정상적으로 실행되었습니다"});
  for (C c : {C::kCard1, C::kCard4, C::kCare, C::kReason}) ExpectLook(c, {false, B::kInactive, true}, "inactive");
  ExpectLook(C::kAmount, {false, B::kInactive, false}, "amount");
  ExpectLook(C::kOrgApprovalNo, {false, B::kButtonFace, false}, "org no");
  ExpectLook(C::kOrgAuthDate, {false, B::kButtonFace, false}, "org date");
  EXPECT_FALSE(view_.controls[C::kChangeAmount].enabled);
  EXPECT_TRUE(view_.controls[C::kPay].enabled);
}

TEST_F(MainPresenterTest, TransactionTypeResetsInputsAndOpensCancellationFieldsOnlyForCancellation) {
  struct Row {
    TransactionType type;
    Look org;
  };
  const Row rows[] = {{TransactionType::kCancellation, {true, B::kWhite, true}},
                      {TransactionType::kBalanceInquiry, {false, B::kButtonFace, false}},
                      {TransactionType::kApproval, {false, B::kButtonFace, false}}};
  for (const Row& row : rows) {
    ReadCard();
    presenter_.OnTypeChosen(row.type);
    EXPECT_EQ(view_.Text(C::kCard1), "");
    EXPECT_TRUE(view_.controls[C::kCare].items.empty());
    EXPECT_TRUE(view_.results.empty());
    ExpectLook(C::kCare, {false, B::kInactive, true}, "care");
    ExpectLook(C::kOrgApprovalNo, row.org, "org no");
    ExpectLook(C::kOrgAuthDate, row.org, "org date");
  }
}

TEST_F(MainPresenterTest, AcceptedInquiryFillsTheTherapyTableAndPickingALineFillsTeacherAndAmount) {
  presenter_.OnCardReaderClicked();
  EXPECT_EQ(view_.card_readers, 1);
  ReadCard();
  EXPECT_EQ(view_.Text(C::kCard1) + view_.Text(C::kCard2) + view_.Text(C::kCard3) + view_.Text(C::kCard4), kCard);
  EXPECT_EQ(view_.controls[C::kCare].items.size(), 9u);
  EXPECT_EQ(view_.Utf8(C::kCare).substr(0, 12), "언어치료");
  EXPECT_EQ(view_.Utf8(C::kTeacher).substr(0, 9), "박선생");
  EXPECT_EQ(view_.Text(C::kAmount), "100,000");
  ExpectLook(C::kCare, {true, B::kWhite, true}, "care");
  EXPECT_TRUE(view_.controls[C::kChangeAmount].enabled);
  EXPECT_EQ(view_.results, (std::vector<std::string>{"카드정보조회가 정상처리 되었습니다.",
                                                     "학생이름   : 이하늘    ", "학교명     : 한빛특수학교" + std::string(28, ' '),
                                                     "월잔여금액 : 268,000"}));
  view_.Select(C::kCare, 2);
  presenter_.OnCareSelected(2);
  EXPECT_EQ(view_.Text(C::kAmount), "80,000");
  view_.Select(C::kCare, 5);  // a blank line
  presenter_.OnCareSelected(5);
  EXPECT_EQ(TrimBlanks(view_.Text(C::kTeacher)), "");
  EXPECT_EQ(view_.Text(C::kAmount), "");
}

TEST_F(MainPresenterTest, InquiryForBalanceOrRejectedLeavesTheTherapyListShut) {
  presenter_.OnTypeChosen(TransactionType::kBalanceInquiry);
  ReadCard();
  ExpectLook(C::kCare, {false, B::kLightGrey, true}, "care");
  EXPECT_EQ(view_.Text(C::kCare), "");
  EXPECT_EQ(view_.Text(C::kAmount), "");
  EXPECT_EQ(view_.Text(C::kCard4), "1234");

  presenter_.OnTypeChosen(TransactionType::kApproval);
  presenter_.ApplyInquiry(ReadTransactionResponse(Frame(Answer("0200", "17"))), {});
  ExpectLook(C::kCare, {false, B::kLightGrey, true}, "care");
  EXPECT_FALSE(view_.controls[C::kChangeAmount].enabled);
  EXPECT_EQ(view_.results.back(), "응답메세지 : 미등록카드번호");
}

TEST_F(MainPresenterTest, AmountChangeOffersFourReasonsAndOnlyTheFourthOpensTheFreeText) {
  ReadCard();
  presenter_.OnChangeAmountClicked();
  ExpectLook(C::kAmount, {true, B::kWhite, true}, "amount");
  ASSERT_EQ(view_.controls[C::kReason].items.size(), 4u);
  EXPECT_EQ(platform::AnsiToUtf8(view_.controls[C::kReason].items[3]), "4 : 기타");
  EXPECT_TRUE(view_.controls[C::kReason].enabled);
  presenter_.OnReasonSelected(3);
  ExpectLook(C::kReasonText, {true, B::kWhite, true}, "reason text");
  view_.Type(C::kReasonText, "x");
  presenter_.OnReasonSelected(0);
  ExpectLook(C::kReasonText, {false, B::kButtonFace, false}, "reason text");
  EXPECT_EQ(view_.Text(C::kReasonText), "");
}

TEST_F(MainPresenterTest, AmountKeysOtherThanDigitsAndBackspaceAreRefused) {
  for (char key : {'0', '9', '\b'}) EXPECT_TRUE(presenter_.OnAmountKey(key)) << key;
  EXPECT_TRUE(messages_.shown.empty());
  for (char key : {',', 'a', '-'}) EXPECT_FALSE(presenter_.OnAmountKey(key)) << key;
  ASSERT_EQ(messages_.shown.size(), 3u);
  EXPECT_EQ(messages_.shown[0].text, "숫자만 입력하세요");
  EXPECT_EQ(messages_.shown[0].title, "수정");
}

TEST_F(MainPresenterTest, PayRefusesWhatCannotBeSentAndSendsNothing) {
  struct Case {
    const char* name;
    TransactionType type;
    bool card;
    int reason;
    const char* reason_text;
    const char* amount;
    const char* message;  // nullptr: sent
  };
  const Case cases[] = {
      {"no card", TransactionType::kApproval, false, -1, "", "12,000", "카드번호를 정확히 입력해주세요"},
      {"other reason empty", TransactionType::kApproval, true, 3, "", "12,000", "치료금액 변경사유를 입력해주세요"},
      {"other reason one blank", TransactionType::kApproval, true, 3, " ", "12,000", "치료금액 변경사유를 입력해주세요"},
      {"letters in the amount", TransactionType::kApproval, true, -1, "", "12a00", "금액을 정확히 입력해주세요"},
      {"amount past ten digits", TransactionType::kApproval, true, -1, "", "12345678901", "금액을 정확히 입력해주세요"},
      {"cancellation needs no reason", TransactionType::kCancellation, true, 3, "", "12,000", nullptr},
      {"balance needs no amount", TransactionType::kBalanceInquiry, true, -1, "", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    presenter_.OnTypeChosen(c.type);
    if (c.card) presenter_.SetCardRead(kCard);
    presenter_.OnChangeAmountClicked();
    view_.Select(C::kReason, c.reason);
    view_.Type(C::kReasonText, c.reason_text);
    view_.Type(C::kAmount, c.amount);
    int connects = sck_main_.connects;
    presenter_.OnPayClicked();
    if (c.message) {
      ASSERT_EQ(messages_.shown.size(), 1u);
      EXPECT_EQ(messages_.shown[0].text, c.message);
      EXPECT_EQ(sck_main_.connects, connects);
      EXPECT_TRUE(view_.controls[C::kPay].enabled);
    } else {
      EXPECT_TRUE(messages_.shown.empty());
      EXPECT_EQ(sck_main_.connects, connects + 1);
      EXPECT_FALSE(view_.controls[C::kPay].enabled);
      sck_main_.Close();
    }
  }
}

TEST_F(MainPresenterTest, AcceptedApprovalShowsItsLinesOffersTheReceiptAndResets) {
  ReadCard();
  view_.Select(C::kCare, 1);
  presenter_.OnCareSelected(1);
  presenter_.OnChangeAmountClicked();
  view_.Type(C::kAmount, "12000");
  view_.Select(C::kReason, 0);
  TransactionFields sent = Pay();
  EXPECT_EQ(sent.MsgType, "0500");
  EXPECT_EQ(sent.Amount, "0000012000");
  EXPECT_EQ(sent.CareCode, "C02");
  EXPECT_EQ(sent.TeacherCode, "T000000002");
  EXPECT_EQ(sent.CancelKind, "0");
  EXPECT_EQ(platform::AnsiToUtf8(TrimBlanks(sent.MessageText)), "1 : 이전 회차분 동시결제");
  EXPECT_EQ(LogText().find(kCard), std::string::npos) << "card number in the clear";
  EXPECT_TRUE(time_main_.running);
  EXPECT_EQ(time_main_.interval, std::chrono::milliseconds(10000));

  TransactionFields answer = Answer("0500", "00");
  std::string wire = Wire(Frame(answer));
  // The answer arrives in three pieces; it is handled once, when whole.
  sck_main_.Deliver(wire.substr(0, 3));
  sck_main_.Deliver(wire.substr(3, 300));
  EXPECT_TRUE(view_.receipts.empty());
  sck_main_.Deliver(wire.substr(303));
  EXPECT_FALSE(time_main_.running);
  EXPECT_EQ(view_.results,
            (std::vector<std::string>{"승인요청이 정상처리 되었습니다", "승인번호   : A00000000001",
                                      "학생이름   : 이하늘    ", "학교명     : 한빛특수학교" + std::string(28, ' '),
                                      "월지원금액 : 300,000", "월사용금액 : 32,000", "월잔여금액 : 268,000"}));
  ASSERT_EQ(view_.receipts.size(), 1u);
  const ReceiptData& r = view_.receipts[0];
  EXPECT_EQ(platform::AnsiToUtf8(r.kind), "카드 승인");
  EXPECT_EQ(r.card_number, kCard);
  EXPECT_EQ(r.date_time, "20261216  9:30:15");
  EXPECT_EQ(r.approval_no, "A00000000001");
  EXPECT_EQ(r.amount, "12,000");
  EXPECT_EQ(r.remaining, "268,000");
  EXPECT_EQ(platform::AnsiToUtf8(r.therapy_area), "미술치료");
  EXPECT_EQ(platform::AnsiToUtf8(r.teacher), "최선생");
  EXPECT_EQ(view_.Text(C::kCard1), "");
  EXPECT_TRUE(view_.controls[C::kCare].items.empty());
  EXPECT_TRUE(view_.controls[C::kPay].enabled);
  sck_main_.Deliver(wire);  // stray bytes afterwards change nothing
  EXPECT_EQ(view_.receipts.size(), 1u);
}

TEST_F(MainPresenterTest, RejectionsShowTheirCodeAndTheRightText) {
  struct Case {
    TransactionType type;
    const char* code;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {TransactionType::kApproval, "77", {"승인요청이 거절 되었습니다.", "응답코드   : 77", "응답메세지 : 미등록가맹점"}},
      {TransactionType::kApproval, "32", {"승인요청이 거절 되었습니다.", "응답코드   : 32", "응답메세지 : "}},
      {TransactionType::kCancellation, "22",
       {"취소요청이 거절 되었습니다", "거절코드   : 22", "거절메세지 : 원거래 없음" + std::string(21, ' ')}},
      {TransactionType::kBalanceInquiry, "17",
       {"잔액조회가 거절 되었습니다", "거절코드   : 17", "거절메세지 : 원거래 없음" + std::string(21, ' ')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    presenter_.OnTypeChosen(c.type);
    ReadCard();
    Pay();
    sck_main_.Deliver(Wire(Frame(Answer(MessageTypeOf(c.type), c.code))));
    EXPECT_EQ(view_.results, c.lines);
    EXPECT_TRUE(view_.receipts.empty());
    EXPECT_TRUE(view_.controls[C::kPay].enabled);
    sck_main_.sent.clear();
  }
}

TEST_F(MainPresenterTest, BalanceShowsTheBreakdownWithoutAReceipt) {
  presenter_.OnTypeChosen(TransactionType::kBalanceInquiry);
  ReadCard();
  EXPECT_EQ(Pay().MsgType, "0700");
  TransactionFields answer = Answer("0700", "00");
  answer.Extra = FormatBalanceBreakdown({"20000", "280000", "5000", "45000"});
  sck_main_.Deliver(Wire(Frame(answer)));
  EXPECT_EQ(view_.results,
            (std::vector<std::string>{"잔액조회가 정상처리 되었습니다", "학생이름   : 이하늘    ",
                                      "학교명     : 한빛특수학교" + std::string(28, ' '), "월지원금액 : 300,000",
                                      "치료지원 월사용금액 : 20,000", "치료지원 월잔여금액 : 280,000",
                                      "방과후 월사용금액 :  5,000", "방과후 월잔여금액 :  45,000"}));
  EXPECT_TRUE(view_.receipts.empty());
}

TEST_F(MainPresenterTest, AnswerThatCannotBeReadGivesAClearLineAndNoReceipt) {
  ReadCard();
  Pay();
  sck_main_.Deliver("0040" + std::string(40, '!'));
  Timer(1).Fire();    // the quiet gap: what arrived does not decrypt
  time_main_.Fire();  // stopped by the answer; does nothing
  EXPECT_EQ(view_.results, (std::vector<std::string>{"승인요청이 거절 되었습니다.",
                                                     "응답메세지 : 수신한 응답전문을 해독할 수 없습니다"}));
  EXPECT_TRUE(view_.receipts.empty());
  EXPECT_TRUE(view_.controls[C::kPay].enabled);
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(MainPresenterTest, UnansweredApprovalIsCancelledOnTheSecondSocketAfterTheMessageCloses) {
  ReadCard();
  TransactionFields sent = Pay();
  // The server keeps the connection open and says nothing; the operator
  // switches the type meanwhile, which clears the shown inputs.
  presenter_.OnTypeChosen(TransactionType::kBalanceInquiry);
  bool cancel_started_before_message_closed = false;
  messages_.on_show = [&] { cancel_started_before_message_closed = sck_main2_.connects > 0; };
  time_main_.Fire();
  EXPECT_EQ(sck_main_.state, testing::FakeSocket::State::kClosed);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "연결할 수 없습니다");
  EXPECT_FALSE(cancel_started_before_message_closed);
  ASSERT_EQ(sck_main2_.connects, 1);
  sck_main2_.Accept();
  ASSERT_EQ(sck_main2_.sent.size(), 1u);
  TransactionFields cancel = ReadTransactionResponse(Plain(sck_main2_.sent[0]));
  EXPECT_EQ(cancel.MsgType, "0600");
  EXPECT_EQ(cancel.CancelKind, "2");
  EXPECT_EQ(cancel.TeacherCode, std::string(10, ' '));
  EXPECT_EQ(cancel.CardData, sent.CardData);
  EXPECT_EQ(cancel.Amount, sent.Amount);
  EXPECT_EQ(cancel.CareCode, sent.CareCode);
  EXPECT_EQ(sck_main2_.state, testing::FakeSocket::State::kClosed);
  EXPECT_TRUE(view_.controls[C::kPay].enabled);
  // A late answer on the closed transaction socket is not read.
  sck_main_.Deliver(Wire(Frame(Answer("0500", "00"))));
  EXPECT_TRUE(view_.receipts.empty());
}

TEST_F(MainPresenterTest, UnansweredBalanceInquirySendsNoCancellation) {
  presenter_.OnTypeChosen(TransactionType::kBalanceInquiry);
  ReadCard();
  Pay();
  time_main_.Fire();
  EXPECT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(sck_main2_.connects, 0);
}

TEST_F(MainPresenterTest, UnreachableServerIsSaidAndPayComesBack) {
  ReadCard();
  presenter_.OnPayClicked();
  sck_main_.Refuse();
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "연결할 수 없습니다");
  EXPECT_TRUE(view_.controls[C::kPay].enabled);
  EXPECT_FALSE(time_main_.running);
  EXPECT_EQ(sck_main2_.connects, 0);
}

TEST_F(MainPresenterTest, PortalOpensTheConfiguredAddressThroughTheShell) {
  presenter_.OnPortalClicked();
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_TRUE(shell_.starts().empty());
  Setting("TessarinInfo", "vardo_Portal", "https://portal.example/");
  presenter_.OnPortalClicked();
  ASSERT_EQ(shell_.starts().size(), 1u);
  EXPECT_EQ(shell_.starts()[0].file, "explorer.exe");
  EXPECT_EQ(shell_.starts()[0].arguments,
            std::vector<std::string>{"https://portal.example/reverez/login/mng/main.han"});
}

TEST_F(MainPresenterTest, MinimiseHidesToTheTrayAndLogoutRemovesTheIcon) {
  presenter_.OnMinimized(0x1234, 0x99);
  presenter_.OnTrayDoubleClick();
  presenter_.OnMinimized(0x1234, 0x99);
  ASSERT_TRUE(tray_.record);
  EXPECT_EQ(tray_.record->window, 0x1234u);
  EXPECT_EQ(platform::AnsiToUtf8(tray_.record->tip), "바르도");
  EXPECT_TRUE(view_.hidden);
  presenter_.OnTrayDoubleClick();
  EXPECT_FALSE(view_.hidden);
  presenter_.OnLogoutClicked();
  EXPECT_FALSE(tray_.shown);
  EXPECT_TRUE(view_.logged_out);
}

TEST_F(MainPresenterTest, CalendarPickWritesEightDigits) {
  presenter_.OnTypeChosen(TransactionType::kCancellation);
  presenter_.OnOrgDateFocus();
  EXPECT_TRUE(view_.calendar);
  presenter_.OnCalendarPicked(2026, 3, 7);
  EXPECT_EQ(view_.Text(C::kOrgAuthDate), "20260307");
  EXPECT_FALSE(view_.calendar);
}

}  // namespace
}  // namespace morvalen::approval
