#pragma once
// Window classes and control identifiers of vardo2's windows, shared with the
// programs that drive them from outside in tests.
namespace morvalen::approval::win32 {

inline constexpr wchar_t kLoginClass[] = L"vardo2.Login";
// The update programs find the running terminal by this class and close it
// before they replace vardo2.exe.
inline constexpr wchar_t kMainClass[] = L"바르도#";
inline constexpr wchar_t kCardReaderClass[] = L"vardo2.CardReader";
inline constexpr wchar_t kReceiptClass[] = L"vardo2.Receipt";

enum ControlId : int {
  // Login window
  kLoginText1 = 101,  // business number
  kLoginText4,        // authentication number
  kLoginButton,       // btnLogin
  kLoginVersion,      // Text2
  // Main window
  kOption1 = 201, kOption2, kOption3,
  kCommand1, kCommand2,
  kCard1, kCard2, kCard3, kCard4,
  kCmbCare1, kTxtTeacher1, kTxtCareAmount1, kCommand3, kCombo1, kTxtReson,
  kTxtOrgApprovalNo, kTxtOrgAuthDate, kMonthView1,
  kLstResult, kCommand4, kCommand6, kBtnLogout, kMainText1,
  kPendingNotice,  // the line about automatic cancellations awaiting confirmation
  // Card-reader window
  kReaderText1 = 301, kReaderCommand1,
  // Receipt prompt
  kReceiptYes = 401, kReceiptNo,
  kReceiptText1 = 411,  // Text1 .. Text8 follow
};

}  // namespace morvalen::approval::win32
