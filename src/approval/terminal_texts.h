/*
 * Holds the Korean notices, prompts and titles of the terminal's windows as UTF-8 literals. Ansi()
 * converts a text before it goes to a message box or control, which take ANSI bytes. The texts
 * cover login, startup, input checks, server and cipher failures, automatic cancellation and
 * printing.
 */
#pragma once
// The texts the terminal's windows show, in UTF-8 as written here; Ansi()
// gives them in the code page of the data texts.
#include <string>
#include <string_view>

namespace morvalen::approval {

// The message box and view recorders convert ANSI back to UTF-8, so tests can compare shown texts
// with these literals.
std::string Ansi(std::string_view utf8);

namespace text {
inline constexpr std::string_view kTitle = "바르도 승인 시스템";
inline constexpr std::string_view kAlreadyRunning = "프로그램이 이미 실행중입니다";
inline constexpr std::string_view kEnterAuthNumber = "인증번호를 입력해주세요";
inline constexpr std::string_view kLoginRejected = "사업자번호 또는 인증번호를 정확히 입력해주세요";
inline constexpr std::string_view kStarted = "프로그램이 정상적으로 실행되었습니다";
inline constexpr std::string_view kServerUnreachable =
    "승인 서버에 연결할 수 없습니다. 네트워크와 서버 설정을 확인한 뒤 다시 시도해주세요";
inline constexpr std::string_view kCipherMissing =
    "암호화 모듈(Krypel.dll)을 사용할 수 없습니다. 설치 상태를 확인해주세요";
inline constexpr std::string_view kEnterCardNumber = "카드번호를 정확히 입력해주세요";
inline constexpr std::string_view kEnterReason = "치료금액 변경사유를 입력해주세요";
inline constexpr std::string_view kEnterAmount = "금액을 정확히 입력해주세요";
inline constexpr std::string_view kDigitsOnly = "숫자만 입력하세요";
// The title that goes with kDigitsOnly.
inline constexpr std::string_view kDigitsOnlyTitle = "수정";
inline constexpr std::string_view kCannotConnect = "연결할 수 없습니다";
inline constexpr std::string_view kNoPortalAddress = "홈페이지 주소가 설정되어 있지 않습니다";
inline constexpr std::string_view kUnreadableResponse = "수신한 응답전문을 해독할 수 없습니다";
// Three notices about automatic cancellation. This one is for an approval answer that arrived but
// could not be decoded, so whether the approval went through is unknown. The next two are for no
// answer and for an answer that could not be decoded.
inline constexpr std::string_view kApprovalUnreadable =
    "승인 응답을 해독할 수 없습니다. 승인 여부를 알 수 없어 자동취소를 보냅니다";
inline constexpr std::string_view kCancellingUnanswered = "승인 응답이 없어 자동취소를 보냅니다";
inline constexpr std::string_view kCancellingUnreadable = "승인 응답을 해독할 수 없어 자동취소를 보냅니다";
inline constexpr std::string_view kCancellationNotBuilt =
    "자동취소 전문을 만들지 못했습니다. 승인 여부를 확인해주세요";
// Two reasons an approval was not sent. Here the result of an earlier automatic cancellation is
// unconfirmed; next, another terminal on the same PC is still sending one.
inline constexpr std::string_view kApprovalHeld =
    "이전 자동취소의 결과를 확인하지 못해 승인을 보내지 않았습니다. 잠시 후 다시 결제해주세요";
inline constexpr std::string_view kApprovalHeldBusy =
    "이 PC의 다른 단말기가 자동취소를 보내는 중이라 승인을 보내지 않았습니다. 잠시 후 다시 결제해주세요";
// Asks the operator to keep the program open and tell an administrator when a cancellation could
// not be saved to file; kUnstoredOnClose repeats the warning when the program closes.
inline constexpr std::string_view kCancellationUnstored =
    "자동취소를 파일에 저장하지 못했습니다. 프로그램을 닫지 말고 관리자에게 알려주세요";
inline constexpr std::string_view kUnstoredOnClose =
    "저장하지 못한 자동취소가 있습니다. 승인이 취소되지 않았을 수 있으니 관리자에게 알려주세요";
// The only plain ASCII title here, so the conversion leaves it unchanged.
inline constexpr std::string_view kPrintErrorTitle = "Print Error!";
inline constexpr std::string_view kTrayTip = "바르도";
}  // namespace text

}  // namespace morvalen::approval
