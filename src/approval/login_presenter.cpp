#include "approval/login_presenter.h"

#include "approval/login_telegram.h"
#include "approval/response_codes.h"
#include "approval/terminal_settings.h"
#include "platform/text_codec.h"

namespace morvalen::approval {
namespace {

constexpr const char* kNoAuthNumber = "인증번호를 입력해주세요";
constexpr const char* kRejected = "사업자번호 또는 인증번호를 정확히 입력해주세요";
constexpr const char* kStarted = "프로그램이 정상적으로 실행되었습니다";
// Where the terminal would otherwise stay silent, the operator learns why
// nothing happens and may try again.
constexpr const char* kUnreachable = "승인 서버에 연결할 수 없습니다. 네트워크와 설정을 확인한 뒤 다시 시도해주세요";
constexpr const char* kNoCipher = "암호화 모듈(Krypel.dll) 또는 그 키를 사용할 수 없습니다. 관리자에게 문의해주세요";
constexpr const char* kNoAnswer = "승인 서버의 응답을 받지 못했습니다. 다시 시도해주세요";
constexpr const char* kNotSaved = "가맹점 정보를 저장할 수 없습니다. 다시 시도해주세요";

}  // namespace

void LoginPresenter::OnLoginClicked(std::string_view auth_number) {
  view_.SetLoginEnabled(false);
  if (auth_number.empty()) {
    Refuse(kNoAuthNumber);
    return;
  }
  view_.OpenConnection();
}

void LoginPresenter::OnEnterInAuthNumber() { view_.OpenConnection(); }

std::string LoginPresenter::OnConnected(std::string_view business_number, std::string_view auth_number) const {
  return BuildLoginBody(files_, clock_, business_number, auth_number);
}

void LoginPresenter::OnSendFailed(TelegramStatus status) {
  Refuse(status == TelegramStatus::kCipherFailed ? kNoCipher : kUnreachable);
}

void LoginPresenter::OnResponse(const ReceivedTelegram& response, std::string_view business_number) {
  if (response.status != TelegramStatus::kOk) {
    Refuse(kNoAnswer);
    return;
  }
  if (ReadLoginResponse(response.text).RespCode != kAcceptedCode) {
    Refuse(kRejected);
    return;
  }
  if (!SaveStore(response.text, business_number)) {
    Refuse(kNotSaved);
    return;
  }
  view_.OpenMainWindow(platform::Utf8ToAnsi(kStarted));
}

void LoginPresenter::Refuse(const char* utf8_message) {
  view_.ShowMessage(platform::Utf8ToAnsi(utf8_message));
  view_.SetLoginEnabled(true);
}

// The store block as cut from the answer, trailing blanks included, then
// "Print" = "1", then the business number for the update programs.
bool LoginPresenter::SaveStore(std::string_view frame, std::string_view business_number) {
  LoginResponse store = ReadLoginResponse(frame);
  bool saved = PutIniValue(files_, kStoreSection, kStoreNameKey, store.Name, kSettingsFile);
  saved = PutIniValue(files_, kStoreSection, kStoreNumberKey, store.Number, kSettingsFile) && saved;
  saved = PutIniValue(files_, kStoreSection, kStoreTelephoneKey, store.Telephone, kSettingsFile) && saved;
  saved = PutIniValue(files_, kStoreSection, kStoreAddressKey, store.Address, kSettingsFile) && saved;
  saved = PutIniValue(files_, kStoreSection, kStorePrintKey, "1", kSettingsFile) && saved;
  saved = PutIniValue(files_, kCustomerSection, kBusinessNumberKey, business_number, kCustomerFile) && saved;
  return saved;
}

}  // namespace morvalen::approval
