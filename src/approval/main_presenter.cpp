/*
 * Runs the main window's rules against the MainView interface, and the exchange of a transaction
 * on the main socket with its response timer. A Pay click checks the inputs, captures them into
 * request_ and holds them. It then either opens the socket or first sends the pending
 * cancellations. OnMainConnected sends the captured request and copies it into sent_ for the
 * answer, the timeout and any automatic cancellation. phase_ decides which socket, timer and
 * round-end callbacks still count, and Pay comes back only through Idle.
 */
#include "approval/main_presenter.h"

#include <algorithm>
#include <cstdio>

#include "approval/card_inquiry.h"
#include "approval/response_codes.h"
#include "approval/telegram_log.h"
#include "approval/terminal_settings.h"
#include "approval/terminal_texts.h"
#include "approval/tray_routines.h"
#include "common/ansi_text.h"

namespace morvalen::approval {

using common::AnsiLeft;
using common::AnsiMid;
using common::CharLen;
using Icon = platform::MessageBoxIcon;

namespace {

// The zero-based index of the fourth reason in ChangeReasons; only it enables the free-text
// reason.
constexpr int kOtherReason = 3;  // "4 : 기타"
constexpr size_t kAmountDigits = 10;

// The order of the four groups is the order in which they are joined into the card number.
const MainControl kCards[] = {MainControl::kCard1, MainControl::kCard2, MainControl::kCard3, MainControl::kCard4};

std::vector<std::string> ChangeReasons() {
  return {Ansi("1 : 이전 회차분 동시결제"), Ansi("2 : 포인트 잔액 사용 후 나머지 본인 부담 결제"),
          Ansi("3 : 교육청 승인 일시 결제"), Ansi("4 : 기타")};
}

// Drops every comma, so a shown "12,000" is checked as "12000".
std::string WithoutCommas(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  return text;
}

// True for 1 to 10 ASCII digits: "12000" passes; "", "12a" and an 11-digit value fail.
bool IsAmount(const std::string& digits) {
  return !digits.empty() && digits.size() <= kAmountDigits &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Wires the callbacks. The timer calls OnResponseTimeout. The main socket reports connect, connect
// failure and each received telegram. The cancellation queue reports each outcome and the end of a
// round.
MainPresenter::MainPresenter(TerminalServices& services, MainView& view)
    : services_(services),
      view_(view),
      time_main_(CountdownTimer(services.loop, [this] { OnResponseTimeout(); })),
      sck_main_(services, Exchange::kTransaction, {[this] { OnMainConnected(); }, [this] { OnMainConnectFailed(); },
                           [this](const ReceivedTelegram& r) { OnMainResponse(r); }}),
      cancellations_(services, {[this](const CancellationOutcome& o) { OnCancellationOutcome(o); },
                                [this](RoundEnd end) { OnCancellationsFinished(end); }}) {}

// Sets the enabled state and the look together, so the two stay consistent.
void MainPresenter::Style(MainControl control, bool enabled, Background background, bool border) {
  view_.SetEnabled(control, enabled);
  view_.SetLook(control, background, border);
}

// Every request input starts disabled and greyed and only Pay is enabled. Any pending cancellation
// is sent at once with kEnablePay, which disables Pay until that round ends.
void MainPresenter::Open(bool after_login) {
  for (MainControl card : kCards) Style(card, false, Background::kInactive, true);
  Style(MainControl::kCare, false, Background::kInactive, true);
  Style(MainControl::kTeacher, false, Background::kInactive, true);
  Style(MainControl::kAmount, false, Background::kInactive, false);
  Style(MainControl::kReason, false, Background::kInactive, true);
  Style(MainControl::kReasonText, false, Background::kButtonFace, false);
  view_.SetEnabled(MainControl::kChangeAmount, false);
  Style(MainControl::kOrgApprovalNo, false, Background::kButtonFace, false);
  Style(MainControl::kOrgAuthDate, false, Background::kButtonFace, false);
  view_.SetEnabled(MainControl::kPay, true);
  view_.SetText(MainControl::kStoreName, GetIniValue(services_.files, kStoreSection, kStoreNameKey, kSettingsFile));
  type_ = TransactionType::kApproval;
  if (after_login) view_.AddResults({Ansi(text::kStarted)});
  ShowPendingNotice();
  // A cancellation an earlier run could not get confirmed goes first.
  if (cancellations_.pending() > 0) SendCancellations(AfterCancelling::kEnablePay);
}

// The transaction inputs as they stand after opening, except the result list.
void MainPresenter::ClearInputs() {
  for (MainControl card : kCards) view_.SetText(card, "");
  // SetItems leaves the list with no selection.
  view_.SetItems(MainControl::kCare, {});
  Style(MainControl::kCare, false, Background::kInactive, true);
  view_.SetText(MainControl::kTeacher, "");
  view_.SetText(MainControl::kAmount, "");
  view_.SetText(MainControl::kOrgApprovalNo, "");
  view_.SetText(MainControl::kOrgAuthDate, "");
  // Amount change stays off until an accepted inquiry turns it on again in ApplyInquiry.
  view_.SetEnabled(MainControl::kChangeAmount, false);
  Style(MainControl::kAmount, false, Background::kInactive, false);
  view_.SetItems(MainControl::kReason, {});
  Style(MainControl::kReason, false, Background::kInactive, true);
  view_.SetText(MainControl::kReasonText, "");
  Style(MainControl::kReasonText, false, Background::kButtonFace, false);
}

void MainPresenter::ResetTransaction() {
  ClearInputs();
  // Unlike ResetAfterResponse, this also empties the result list.
  view_.ShowResults({});
}

// Keeps the result lines so the answer just shown stays visible.
void MainPresenter::ResetAfterResponse() {
  ClearInputs();
  Idle();
}

// Drops the captured request and releases the hold before Pay is enabled again.
void MainPresenter::Idle() {
  phase_ = Phase::kIdle;
  ReleaseInputs();
  view_.SetEnabled(MainControl::kPay, true);
}

void MainPresenter::ReleaseInputs() {
  request_.reset();
  // The view is told only when a hold was actually taken.
  if (held_) view_.HoldInputs(false);
  held_ = false;
}

// A type change clears the inputs and the results. Only a cancellation enables the original
// approval number and date, with a white background; other types grey them out.
void MainPresenter::OnTypeChosen(TransactionType type) {
  if (!InputsFree()) return;
  type_ = type;
  ResetTransaction();
  bool cancellation = type == TransactionType::kCancellation;
  for (MainControl control : {MainControl::kOrgApprovalNo, MainControl::kOrgAuthDate}) {
    Style(control, cancellation, cancellation ? Background::kWhite : Background::kButtonFace, cancellation);
  }
}

void MainPresenter::OnCardReaderClicked() {
  if (!InputsFree()) return;
  ResetTransaction();
  view_.OpenCardReader();
}

void MainPresenter::OnCareSelected(int index) {
  if (!InputsFree()) return;
  // An index outside the table is ignored, e.g. -1 when nothing is selected.
  if (index < 0 || index >= kCareEntitlementCount) return;
  const CareEntitlement& entry = entitlements_[static_cast<size_t>(index)];
  view_.SetText(MainControl::kTeacher, entry.teacher_name);
  view_.SetText(MainControl::kAmount, FormatWon(entry.amount));
}

void MainPresenter::OnChangeAmountClicked() {
  if (!InputsFree()) return;
  view_.SetText(MainControl::kReasonText, "");
  Style(MainControl::kReasonText, false, Background::kButtonFace, false);
  // Opens the amount for editing and offers the reasons; the free-text reason stays off until the
  // fourth reason is chosen.
  Style(MainControl::kAmount, true, Background::kWhite, true);
  view_.SetItems(MainControl::kReason, ChangeReasons());
  Style(MainControl::kReason, true, Background::kWhite, true);
}

void MainPresenter::OnReasonSelected(int index) {
  if (!InputsFree()) return;
  if (index == kOtherReason) {
    Style(MainControl::kReasonText, true, Background::kWhite, true);
    return;
  }
  // Any other reason clears and disables the free text.
  view_.SetText(MainControl::kReasonText, "");
  Style(MainControl::kReasonText, false, Background::kButtonFace, false);
}

bool MainPresenter::OnAmountKey(char key) {
  // Digits and backspace are accepted; any other key brings the notice and is refused.
  if ((key >= '0' && key <= '9') || key == '\b') return true;
  ShowNotice(services_.messages, Ansi(text::kDigitsOnly), Ansi(text::kDigitsOnlyTitle), Icon::kNone);
  return false;
}

void MainPresenter::OnOrgDateFocus() { view_.ShowCalendar(services_.clock.LocalNow()); }

void MainPresenter::OnCalendarPicked(int year, int month, int day) {
  char date[16];
  // E.g. 2026, 12, 16 gives "20261216".
  std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
  view_.SetText(MainControl::kOrgAuthDate, date);
  view_.HideCalendar();
}

void MainPresenter::OnCalendarLostFocus() { view_.HideCalendar(); }

TransactionInputs MainPresenter::CurrentInputs() {
  TransactionInputs in;
  in.msg_type = std::string(MessageTypeOf(type_));
  // The card number is the four groups joined in order.
  for (MainControl card : kCards) in.card_number += view_.Text(card);
  in.entry_mode = entry_mode_;
  // The amount is taken as the window shows it.
  in.amount = view_.Text(MainControl::kAmount);
  in.org_auth_date = view_.Text(MainControl::kOrgAuthDate);
  in.org_approval_no = view_.Text(MainControl::kOrgApprovalNo);
  int care = view_.Selection(MainControl::kCare);
  // Care and teacher codes are filled only when the therapy selection is inside the table;
  // otherwise they keep their defaults.
  if (care >= 0 && care < kCareEntitlementCount) {
    in.care_code = entitlements_[static_cast<size_t>(care)].care_code;
    in.teacher_code = entitlements_[static_cast<size_t>(care)].teacher_code;
  }
  in.teacher_name = view_.Text(MainControl::kTeacher);
  // other_reason is true only for the fourth reason.
  in.other_reason = view_.Selection(MainControl::kReason) == kOtherReason;
  in.reason_choice = view_.Text(MainControl::kReason);
  in.reason_text = view_.Text(MainControl::kReasonText);
  return in;
}

void MainPresenter::Refuse(std::string_view utf8_message) {
  ShowNotice(services_.messages, Ansi(utf8_message), Ansi(text::kTitle), Icon::kNone);
  // Idle re-enables Pay and releases any hold, so a refused Pay leaves the inputs editable.
  Idle();
}

// The checks before anything is sent; false after telling the operator.
bool MainPresenter::CheckBeforePay(const std::string& card_number) {
  // Counts characters, so groups "1234", "5678", "9012" and "" give 12 and are refused.
  if (CharLen(card_number) < 16) {
    Refuse(text::kEnterCardNumber);
    return false;
  }
  std::string reason = view_.Text(MainControl::kReasonText);
  // An empty reason or a single blank counts as missing, but only for an approval with the fourth
  // reason chosen.
  if (view_.Selection(MainControl::kReason) == kOtherReason && type_ == TransactionType::kApproval &&
      (reason.empty() || reason == " ")) {
    Refuse(text::kEnterReason);
    return false;
  }
  // The amount must fit its ten-digit field as digits: a longer or lettered
  // value would reach the server cut or as letters.
  std::string amount = WithoutCommas(view_.Text(MainControl::kAmount));
  bool needed = type_ != TransactionType::kBalanceInquiry;
  // A balance inquiry may leave the amount empty, but a value it does give must still pass, so
  // "abc" is refused there too.
  if ((needed || !amount.empty()) && !IsAmount(amount)) {
    Refuse(text::kEnterAmount);
    return false;
  }
  return true;
}

void MainPresenter::OnPayClicked() {
  // The button is disabled while an exchange is under way; a click that
  // comes all the same must not start a second one.
  if (phase_ != Phase::kIdle) return;
  // Pay goes off before the checks; a failed check turns it back on through Refuse.
  view_.SetEnabled(MainControl::kPay, false);
  std::string card_number;
  for (MainControl card : kCards) card_number += view_.Text(card);
  if (!CheckBeforePay(card_number)) return;
  // What is sent is what the window shows now, whatever happens to it
  // during a round of pending cancellations.
  request_ = SentRequest{type_, CurrentInputs(), view_.Text(MainControl::kCare)};
  held_ = true;
  view_.HoldInputs(true);
  // From here, the connect, response and timeout callbacks are accepted.
  phase_ = Phase::kTransaction;
  // A cancellation still pending goes before the next approval.
  if (type_ == TransactionType::kApproval && cancellations_.pending() > 0)
    return SendCancellations(AfterCancelling::kStartApproval);
  sck_main_.Open();  // StartTransaction
}

void MainPresenter::OnMainConnected() {
  // A connect that arrives outside a transaction, or after the request was dropped, is ignored.
  if (phase_ != Phase::kTransaction || !request_) return;
  SentRequest sent = *request_;
  std::string body = BuildTransactionBody(services_.files, services_.clock, TelegramSource::kMainWindow, sent.inputs);
  TelegramStatus status = sck_main_.Send(body, kSendPrefix);
  // A cipher failure gets its own message; any other failed send is handled like a failed connect.
  if (status == TelegramStatus::kCipherFailed) {
    sck_main_.Close();
    return Refuse(text::kCipherMissing);
  }
  if (status != TelegramStatus::kOk) return OnMainConnectFailed();
  // sent_ is set only once the send has gone out, so the answer and timeout handlers act only on a
  // request that really left.
  sent_ = std::move(sent);
  StartCountdown(*time_main_, kResponseTimeout);
}

void MainPresenter::OnMainConnectFailed() {
  sck_main_.Close();
  Refuse(text::kCannotConnect);
}

void MainPresenter::OnMainResponse(const ReceivedTelegram& received) {
  if (phase_ != Phase::kTransaction || !sent_) return;
  // A server that closes without a word is an unanswered request: the
  // response timer decides.
  if (received.status == TelegramStatus::kClosed) return;
  // Stops the timer so no timeout follows an answer.
  time_main_->SetEnabled(false);
  const SentRequest& sent = *sent_;
  if (!IsReadableTransactionAnswer(received)) {
    // An unreadable answer to an approval may hide a charge, so it is cancelled; other types only
    // show the unreadable lines.
    if (sent.type == TransactionType::kApproval)
      return CancelUnknownApproval(text::kApprovalUnreadable, text::kCancellingUnreadable);
    view_.ShowResults(UnreadableResultLines(sent.type));
    return ResetAfterResponse();
  }
  TransactionFields fields = ReadTransactionResponse(received.text);
  // Noted before the result lines, so a pending cancellation of the same card and amount can no
  // longer be sent.
  if (sent.type == TransactionType::kApproval && fields.RespCode == kAcceptedCode) NoteAccepted(sent);
  view_.ShowResults(ResultLines(sent.type, fields, ReadBalanceBreakdown(received.text)));
  if (HasReceipt(sent.type, fields)) {
    // The receipt shows what was sent, whatever the window shows by now.
    phase_ = Phase::kReceipt;
    // Pay stays off in kReceipt until OnReceiptPromptClosed resets.
    view_.OpenReceiptPrompt(MakeReceiptData(sent.type, fields, sent.care_area, sent.inputs.teacher_name));
    return;
  }
  ResetAfterResponse();
}

void MainPresenter::OnReceiptPromptClosed() {
  // Acts only while a receipt prompt belongs to this exchange.
  if (phase_ == Phase::kReceipt) ResetAfterResponse();
}

void MainPresenter::OnResponseTimeout() {
  if (phase_ != Phase::kTransaction || !sent_) return;
  // Closes the socket so a late answer on it is not taken for a new exchange.
  sck_main_.Close();
  time_main_->SetEnabled(false);
  if (sent_->type == TransactionType::kApproval)
    return CancelUnknownApproval(text::kCannotConnect, text::kCancellingUnanswered);
  ShowNotice(services_.messages, Ansi(text::kCannotConnect), Ansi(text::kTitle), Icon::kNone);
  // The inputs stay as they were, so the operator may look and try again.
  Idle();
}

void MainPresenter::CancelUnknownApproval(std::string_view utf8_message, std::string_view utf8_header) {
  // Pay stays off until the round started below ends in OnCancellationsFinished.
  phase_ = Phase::kCancelling;
  // The approval's exchange is over: the cashier may look at and change the
  // inputs for a retry while its cancellation is under way (Pay stays off).
  ReleaseInputs();
  // Built now, from the approval's own request: nothing the window shows
  // later can change what is cancelled.
  const AddResult added = cancellations_.Add(sent_->inputs);
  ShowPendingNotice();
  ShowNotice(services_.messages, Ansi(utf8_message), Ansi(text::kTitle), Icon::kNone);
  // kUnstored means the cancellation exists only in memory, so the cashier is warned. kNotBuilt
  // replaces the header with the not-built line.
  if (added == AddResult::kUnstored)
    ShowNotice(services_.messages, Ansi(text::kCancellationUnstored), Ansi(text::kTitle), Icon::kWarning);
  view_.ShowResults({Ansi(added != AddResult::kNotBuilt ? utf8_header : text::kCancellationNotBuilt)});
  SendCancellations(AfterCancelling::kEnablePay);
}

// Records what follows the round and disables Pay. The round's outcomes and its end come back
// through the callbacks set in the constructor.
void MainPresenter::SendCancellations(AfterCancelling after) {
  phase_ = Phase::kCancelling;
  after_cancelling_ = after;
  view_.SetEnabled(MainControl::kPay, false);
  cancellations_.Send();
}

void MainPresenter::OnCancellationOutcome(const CancellationOutcome& outcome) {
  // Each outcome is appended and the pending notice recounted at once.
  view_.AddResults(CancellationResultLines(outcome));
  ShowPendingNotice();
}

void MainPresenter::OnCancellationsFinished(RoundEnd end) {
  ShowPendingNotice();
  // A round end outside kCancelling only refreshes the notice.
  if (phase_ != Phase::kCancelling) return;
  if (after_cancelling_ == AfterCancelling::kStartApproval) {
    // A cancellation whose outcome is unknown may yet be sent again; an
    // approval of the same card and amount accepted meanwhile would be the
    // sale it cancels. The cashier tries again; the inputs stay.
    if (end != RoundEnd::kSettled) {
      ShowNotice(services_.messages, Ansi(end == RoundEnd::kBusy ? text::kApprovalHeldBusy : text::kApprovalHeld),
                                     Ansi(text::kTitle), Icon::kWarning);
      // Idle drops the captured request, so the cashier must click Pay again.
      return Idle();
    }
    // Back in kTransaction, the reopened socket leads to OnMainConnected, which sends the request
    // captured at the click.
    phase_ = Phase::kTransaction;
    sck_main_.Open();
    return;
  }
  Idle();
}

// An accepted approval: no pending cancellation of its card and amount, made
// before it, may ever go out, or it would cancel this sale.
void MainPresenter::NoteAccepted(const SentRequest& sent) {
  // Rebuilds the request as it was sent and reads it with the response reader. The card number
  // (first 16 bytes of CardData, blanks trimmed) and the amount are thus taken in the telegram's
  // own field form before they are matched against pending cancellations.
  std::string plain = BuildPlainFrame(
      BuildTransactionBody(services_.files, services_.clock, TelegramSource::kMainWindow, sent.inputs));
  TransactionFields fields = ReadTransactionResponse(plain);
  cancellations_.ApprovalAccepted(TrimBlanks(AnsiLeft(fields.CardData, 16)), fields.Amount);
  ShowPendingNotice();
}

void MainPresenter::ShowPendingNotice() {
  // Built from the pending and set-aside counts; an empty text hides the line.
  view_.SetPendingNotice(PendingNoticeText(cancellations_.pending(), cancellations_.set_aside()));
}

void MainPresenter::WarnUnstored() {
  if (cancellations_.unstored() > 0)
    ShowNotice(services_.messages, Ansi(text::kUnstoredOnClose), Ansi(text::kTitle), Icon::kWarning);
}

void MainPresenter::OnPortalClicked() {
  std::string address = GetIniValue(services_.files, kServerSection, kPortalKey, kSettingsFile);
  while (!address.empty() && address.back() == '/') address.pop_back();
  if (address.empty()) {
    ShowNotice(services_.messages, Ansi(text::kNoPortalAddress), Ansi(text::kTitle), Icon::kWarning);
    return;
  }
  std::vector<std::string> arguments{address + std::string(kPortalPath)};
  // The portal address is passed as the single argument to explorer.exe.
  services_.shell.Open({"explorer.exe", arguments, {}, 0});
}

void MainPresenter::OnLogoutClicked() {
  // Warns before the queue is stopped, while its unstored count still stands.
  WarnUnstored();
  sck_main_.Close();
  cancellations_.Stop();
  time_main_->SetEnabled(false);
  TrayIconRemove(services_.tray);
  view_.CloseForLogout();
}

void MainPresenter::OnMinimized(std::uintptr_t window, std::uintptr_t icon) {
  // The tray icon is added before the window hides, so the window can be restored.
  TrayIconAdd(services_.tray, window, Ansi(text::kTrayTip), icon);
  view_.HideToTray();
}

void MainPresenter::OnTrayDoubleClick() { view_.RestoreFromTray(); }

void MainPresenter::OnClosed() {
  // Same teardown as logout, without closing the window for the login.
  WarnUnstored();
  sck_main_.Close();
  cancellations_.Stop();
  time_main_->SetEnabled(false);
  TrayIconRemove(services_.tray);
}

void MainPresenter::SetCardRead(std::string_view card_number) {
  if (!InputsFree()) return;
  // The four groups are cut at 1-based bytes 1, 5, 9 and 13 of the 16-byte number.
  for (int i = 0; i < 4; ++i) view_.SetText(kCards[i], AnsiMid(card_number, 1 + 4 * i, 4));
  // Entry mode "0" marks a number taken from the card reader.
  entry_mode_ = "0";
}

void MainPresenter::ApplyInquiry(const TransactionFields& fields, const CareEntitlements& entries) {
  if (!InputsFree()) return;
  CardInquiryOutcome outcome = ReadCardInquiryOutcome(fields, entries);
  view_.AddResults(outcome.lines);
  if (outcome.accepted) {
    entitlements_ = outcome.entries;
    std::vector<std::string> names;
    for (const CareEntitlement& entry : entitlements_) names.push_back(entry.area_name);
    view_.SetItems(MainControl::kCare, names);
    // Select does not report as the operator's choice, so teacher and amount are set directly
    // below rather than through OnCareSelected.
    view_.Select(MainControl::kCare, 0);
    view_.SetText(MainControl::kTeacher, outcome.teacher);
    view_.SetText(MainControl::kAmount, outcome.amount);
    Style(MainControl::kCare, true, Background::kWhite, true);
    view_.SetEnabled(MainControl::kChangeAmount, true);
  } else {
    Style(MainControl::kCare, false, Background::kLightGrey, true);
    view_.SetEnabled(MainControl::kChangeAmount, false);
  }
  // A balance inquiry needs no therapy or amount, so even an accepted answer leaves the list
  // greyed with nothing selected and both fields empty.
  if (type_ == TransactionType::kBalanceInquiry) {
    Style(MainControl::kCare, false, Background::kLightGrey, true);
    view_.Select(MainControl::kCare, -1);
    view_.SetText(MainControl::kTeacher, "");
    view_.SetText(MainControl::kAmount, "");
  }
}

void MainPresenter::InquiryUnreadable() {
  // Two result lines, with the therapy list greyed and amount change off.
  view_.AddResults({Ansi("카드정보조회가 거절 되었습니다."), Ansi("응답메세지 : ") + Ansi(text::kUnreadableResponse)});
  Style(MainControl::kCare, false, Background::kLightGrey, true);
  view_.SetEnabled(MainControl::kChangeAmount, false);
}

}  // namespace morvalen::approval
