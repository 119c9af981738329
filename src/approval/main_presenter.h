#pragma once
// The main window's rules: opening state, the transaction type, the card
// reader, the therapy table, the amount change with its reason, the
// cancellation inputs, paying (the exchange with its 10-second response timer
// and the automatic cancellation on its own socket), the result lines, the
// receipt prompt, the web portal, logout and the tray icon.
//
// An approval whose outcome is unknown (no answer in time, or one that cannot
// be read) is cancelled automatically from its own request
// (auto_cancellation.h); the cancellation's outcome is shown, one the server
// has not confirmed stays pending and is sent again when the window opens and
// before each approval, and the window says while one is pending or set
// aside. An approval goes out only after a round in which every pending
// cancellation got a readable answer; otherwise the cashier is told and the
// inputs stay. What is sent is what the window showed at the click: the
// inputs are taken then and held until the exchange is over. Pay stays
// disabled from the click until the exchange, with any cancellation it
// needed and the receipt question, is over.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "approval/auto_cancellation.h"
#include "approval/countdown_timer.h"
#include "approval/result_lines.h"
#include "approval/telegram_connection.h"
#include "approval/terminal_services.h"
#include "approval/transaction_telegram.h"

namespace morvalen::approval {

enum class MainControl {
  kCard1, kCard2, kCard3, kCard4,  // card number in four groups
  kCare,                           // cmbCare1: therapy areas
  kTeacher,                        // txtTeacher1
  kAmount,                         // txtCare_Amount1
  kChangeAmount,                   // Command3 "금액 변경"
  kReason,                         // Combo1: change reasons
  kReasonText,                     // txtreson
  kOrgApprovalNo,                  // txtOrg_approval_no
  kOrgAuthDate,                    // txtOrg_auth_date
  kPay,                            // Command4 "결제하기"
  kStoreName,                      // Text1
};

enum class Background {
  kInactive,    // the system colour of inactive title bars
  kButtonFace,  // the system button-face colour
  kWhite,       // RGB(255, 255, 255)
  kLightGrey,   // RGB(230, 230, 230)
};

// Texts are ANSI. Lists (kCare, kReason) report their selected line as text.
class MainView {
 public:
  virtual ~MainView() = default;
  virtual void SetText(MainControl control, std::string_view text) = 0;
  virtual std::string Text(MainControl control) = 0;
  virtual void SetEnabled(MainControl control, bool enabled) = 0;
  virtual void SetLook(MainControl control, Background background, bool border) = 0;
  // Replaces the lines of a list; no line is selected afterwards.
  virtual void SetItems(MainControl control, const std::vector<std::string>& items) = 0;
  // -1 selects no line. Does not report back as a selection by the operator.
  virtual void Select(MainControl control, int index) = 0;
  virtual int Selection(MainControl control) = 0;
  // Lines are drawn together once all of a call are in.
  virtual void AddResults(const std::vector<std::string>& lines) = 0;
  // Replaces every line.
  virtual void ShowResults(const std::vector<std::string>& lines) = 0;
  // The line that tells about cancellations awaiting the server's
  // confirmation; an empty text hides it.
  virtual void SetPendingNotice(std::string_view text) = 0;
  // Holds every input that shapes a request (the card reader, the transaction
  // types, the therapy list, the amount and its change, the cancellation
  // fields) unusable while true; false gives each the state last set.
  virtual void HoldInputs(bool held) = 0;
  virtual void ShowCalendar(const platform::LocalDateTime& today) = 0;
  virtual void HideCalendar() = 0;
  // Modal: returns when the window has closed.
  virtual void OpenCardReader() = 0;
  // Opens the receipt prompt, modal, once the result lines are on the screen;
  // MainPresenter::OnReceiptPromptClosed follows when it has closed.
  virtual void OpenReceiptPrompt(const ReceiptData& receipt) = 0;
  virtual void HideToTray() = 0;
  virtual void RestoreFromTray() = 0;
  // Closes the main window; the login window follows.
  virtual void CloseForLogout() = 0;
};

// What the card-reader window writes into the main window.
class CardInquiryTarget {
 public:
  virtual ~CardInquiryTarget() = default;
  // The card number read (16 bytes) and the entry mode "0", when the inquiry is sent.
  virtual void SetCardRead(std::string_view card_number) = 0;
  // The inquiry's answer: result lines, and the therapy table when accepted.
  virtual void ApplyInquiry(const TransactionFields& fields, const CareEntitlements& entries) = 0;
  // An answer that could not be read.
  virtual void InquiryUnreadable() = 0;
};

inline constexpr std::string_view kPortalPath = "/reverez/login/mng/main.han";
// The web portal's address (scheme and host) in section "TessarinInfo".
inline constexpr std::string_view kPortalKey = "vardo_Portal";

class MainPresenter final : public CardInquiryTarget {
 public:
  MainPresenter(TerminalServices& services, MainView& view);

  // Opening state; after a login also the line that the program started.
  void Open(bool after_login);

  void OnTypeChosen(TransactionType type);
  void OnCardReaderClicked();
  void OnCareSelected(int index);
  void OnChangeAmountClicked();
  void OnReasonSelected(int index);
  // A character typed into the amount; false refuses it (after saying so).
  bool OnAmountKey(char key);
  void OnOrgDateFocus();
  void OnCalendarPicked(int year, int month, int day);
  void OnCalendarLostFocus();
  void OnPayClicked();
  void OnReceiptPromptClosed();
  void OnPortalClicked();
  void OnLogoutClicked();
  void OnMinimized(std::uintptr_t window, std::uintptr_t icon);
  void OnTrayDoubleClick();
  void OnClosed();

  void SetCardRead(std::string_view card_number) override;
  void ApplyInquiry(const TransactionFields& fields, const CareEntitlements& entries) override;
  void InquiryUnreadable() override;

  TransactionType type() const { return type_; }

 private:
  // Where the exchange stands; Pay is enabled only in kIdle.
  enum class Phase { kIdle, kTransaction, kCancelling, kReceipt };
  // What follows a round of cancellations.
  enum class AfterCancelling { kEnablePay, kStartApproval };
  // The request in flight as it was sent: for the result lines, the receipt
  // and the automatic cancellation of an approval whose outcome is unknown.
  struct SentRequest {
    TransactionType type = TransactionType::kApproval;
    TransactionInputs inputs;
    std::string care_area;  // the therapy area shown in cmbCare1
  };
  // False while a Pay holds the inputs: what would change them is ignored.
  bool InputsFree() const { return !held_; }

  void ResetTransaction();
  void ResetAfterResponse();
  void ClearInputs();
  void Idle();
  // Ends the hold of the inputs taken at the click.
  void ReleaseInputs();
  void Style(MainControl control, bool enabled, Background background, bool border);
  bool CheckBeforePay(const std::string& card_number);
  void Refuse(std::string_view utf8_message);
  TransactionInputs CurrentInputs();

  void OnMainConnected();
  void OnMainConnectFailed();
  void OnMainResponse(const ReceivedTelegram& received);
  void OnResponseTimeout();
  // The approval in flight may have charged the card: says so with
  // `utf8_message`, then cancels it.
  void CancelUnknownApproval(std::string_view utf8_message, std::string_view utf8_header);
  void SendCancellations(AfterCancelling after);
  void OnCancellationOutcome(const CancellationOutcome& outcome);
  void OnCancellationsFinished(RoundEnd end);
  void NoteAccepted(const SentRequest& sent);
  void ShowPendingNotice();
  // Warns when a cancellation lives only in memory: closing loses it.
  void WarnUnstored();

  TerminalServices& services_;
  MainView& view_;
  TransactionType type_ = TransactionType::kApproval;
  CareEntitlements entitlements_{};
  std::string entry_mode_;  // SendData_Morvalen_101_WCC
  Phase phase_ = Phase::kIdle;
  AfterCancelling after_cancelling_ = AfterCancelling::kEnablePay;
  std::optional<SentRequest> request_;  // taken at the click, sent as it is
  std::optional<SentRequest> sent_;
  bool held_ = false;
  std::unique_ptr<platform::Timer> time_main_;
  TelegramConnection sck_main_;
  AutoCancellation cancellations_;  // on sckMain2
};

}  // namespace morvalen::approval
