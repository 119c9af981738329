#include "approval/login_telegram.h"

#include <cstdio>

#include "approval/ansi_text.h"
#include "approval/terminal_settings.h"

namespace morvalen::approval {
namespace {

constexpr int kStoreBlockStart = 59;  // 1-based, after the length field and 54 body bytes

std::string Digits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

}  // namespace

std::string BuildLoginBody(const platform::FileSystem& files, const platform::Clock& clock,
                           std::string_view business_number, std::string_view auth_number) {
  platform::LocalDateTime now = clock.LocalNow();
  std::string date = Digits(now.year, 4) + Digits(now.month, 2) + Digits(now.day, 2);
  std::string time = Digits(now.hour, 2) + Digits(now.minute, 2) + Digits(now.second, 2);
  std::string store_number = GetIniValue(files, kStoreSection, kStoreNumberKey, kSettingsFile);
  std::string body;
  body += FixField("0100", true, 4);
  body += FixField(GetIniValue(files, kServerSection, kIssueCodeKey, kSettingsFile), true, 4);
  body += FixField(date, true, 8);
  body += FixField(time, true, 6);
  body += FixField(time + AnsiRight(store_number, 6), true, 12);
  body += FixField("30", true, 2);
  body += FixField(business_number, false, 15);
  body += FixField(auth_number, false, 149);
  return body;
}

LoginResponse ReadLoginResponse(std::string_view text) {
  LoginResponse r;
  r.resp_code = AnsiMid(text, 39, 2);
  int at = kStoreBlockStart;
  r.store_name = AnsiMid(text, at, 60);
  r.store_number = AnsiMid(text, at += 60, 12);
  r.telephone = AnsiMid(text, at += 12 + 20, 13);
  r.address = AnsiMid(text, at + 13, 150);
  return r;
}

bool SaveLogin(platform::FileSystem& files, const LoginResponse& response, std::string_view business_number) {
  bool ok = PutIniValue(files, kStoreSection, kStoreNameKey, response.store_name, kSettingsFile);
  ok = PutIniValue(files, kStoreSection, kStoreNumberKey, response.store_number, kSettingsFile) && ok;
  ok = PutIniValue(files, kStoreSection, kStoreTelephoneKey, response.telephone, kSettingsFile) && ok;
  ok = PutIniValue(files, kStoreSection, kStoreAddressKey, response.address, kSettingsFile) && ok;
  ok = PutIniValue(files, kStoreSection, kStorePrintKey, "1", kSettingsFile) && ok;
  return PutIniValue(files, kCustomerSection, kBusinessNumberKey, business_number, kCustomerFile) && ok;
}

}  // namespace morvalen::approval
