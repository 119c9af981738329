#include "approval/login_presenter.h"

#include <gtest/gtest.h>

#include <functional>

#include "approval/ansi_text.h"
#include "approval/login_telegram.h"
#include "approval/telegram_frame.h"
#include "approval/terminal_settings.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/temp_root.h"
#include "platform/text_codec.h"

namespace morvalen::approval {
namespace {

std::string A(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

// Records what the presenter asks of the window, one entry per request.
class RecordingLoginView final : public LoginView {
 public:
  void SetLoginEnabled(bool enabled) override { calls.push_back(enabled ? "enable" : "disable"); }
  void ShowMessage(const std::string& text) override { calls.push_back("message " + text); }
  void OpenConnection() override { calls.push_back("connect"); }
  void OpenMainWindow(const std::string& first_line) override { calls.push_back("main " + first_line); }
  std::vector<std::string> calls;
};

class LoginPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(drive_.files.CreateDirectories("C:\\Morvalen\\Update")); }
  std::string Setting(std::string_view section, std::string_view key, std::string_view file = kSettingsFile) {
    return GetIniValue(drive_.files, section, key, file);
  }
  static ReceivedTelegram Answer(const std::string& code) {
    std::string header = "0100SPED20261216140305140305456789" + code + FixField("1234567890", false, 15) + "   ";
    std::string store = FixField(A("바르도 센터"), false, 60) + "000123456789" + std::string(20, ' ') +
                        "02-555-0100  " + FixField(A("서울 중구"), false, 150);
    return {TelegramStatus::kOk, BuildPlainFrame(header + store)};
  }

  platform::testing::TempDrive drive_;
  platform::testing::FakeClock clock_;
  RecordingLoginView view_;
  LoginPresenter presenter_{drive_.files, clock_, view_};
};

TEST_F(LoginPresenterTest, StartingALogin) {
  presenter_.OnLoginClicked("");
  EXPECT_EQ(view_.calls, (std::vector<std::string>{"disable", "message " + A("인증번호를 입력해주세요"), "enable"}));
  view_.calls.clear();
  presenter_.OnLoginClicked("246810");
  EXPECT_EQ(view_.calls, (std::vector<std::string>{"disable", "connect"}));
  view_.calls.clear();
  presenter_.OnEnterInAuthNumber();  // Enter sends even an empty box and leaves the button alone
  EXPECT_EQ(view_.calls, (std::vector<std::string>{"connect"}));
  const std::string body = presenter_.OnConnected("1234567890", "246810");
  EXPECT_EQ(AnsiLen(body), kLoginBodyWidth);
  EXPECT_EQ(body.substr(36, 15), "1234567890     ");
}

TEST_F(LoginPresenterTest, AnAcceptedLoginSavesTheStoreAndOpensTheMainWindow) {
  presenter_.OnResponse(Answer("00"), "1234567890");
  EXPECT_EQ(view_.calls, (std::vector<std::string>{"main " + A("프로그램이 정상적으로 실행되었습니다")}));
  EXPECT_EQ(Setting("ComInfo", "Name"), A("바르도 센터"));
  EXPECT_EQ(Setting("ComInfo", "Number"), "000123456789");
  EXPECT_EQ(Setting("ComInfo", "Telephone"), "02-555-0100");
  EXPECT_EQ(Setting("ComInfo", "Address"), A("서울 중구"));
  EXPECT_EQ(Setting("ComInfo", "Print"), "1");
  EXPECT_EQ(Setting("CustomerInfo", "business_number", kCustomerFile), "1234567890");
  // The file keeps the values as cut from the answer, trailing blanks included.
  std::string file = drive_.files.ReadFile(kSettingsFile).value_or("");
  EXPECT_NE(file.find("Telephone=02-555-0100  \r\n"), std::string::npos) << file;
}

// Every way a login can fail leaves the operator a message and a usable button.
TEST_F(LoginPresenterTest, EveryFailureIsToldAndTheOperatorMayTryAgain) {
  struct Case {
    const char* name;
    std::function<void()> event;
    const char* message;
  };
  const Case cases[] = {
      {"rejected", [&] { presenter_.OnResponse(Answer("16"), "1"); }, "사업자번호 또는 인증번호를 정확히 입력해주세요"},
      {"server unreachable", [&] { presenter_.OnSendFailed(TelegramStatus::kSendFailed); },
       "승인 서버에 연결할 수 없습니다. 네트워크와 설정을 확인한 뒤 다시 시도해주세요"},
      {"no cipher key", [&] { presenter_.OnSendFailed(TelegramStatus::kCipherFailed); },
       "암호화 모듈(Krypel.dll) 또는 그 키를 사용할 수 없습니다. 관리자에게 문의해주세요"},
      {"no answer in time", [&] { presenter_.OnResponse({TelegramStatus::kTimeout, {}}, "1"); },
       "승인 서버의 응답을 받지 못했습니다. 다시 시도해주세요"},
      {"garbled answer", [&] { presenter_.OnResponse({TelegramStatus::kUndecryptable, {}}, "1"); },
       "승인 서버의 응답을 받지 못했습니다. 다시 시도해주세요"},
  };
  for (const Case& c : cases) {
    view_.calls.clear();
    c.event();
    EXPECT_EQ(view_.calls, (std::vector<std::string>{"message " + A(c.message), "enable"})) << c.name;
  }
  EXPECT_EQ(Setting("ComInfo", "Number"), "") << "nothing saved";
}

}  // namespace
}  // namespace morvalen::approval
