/*
 * Builds the 200-byte merchant login body from the clock, the settings file and the typed numbers,
 * and reads a login answer by cutting its fields at fixed 1-based byte positions. The store block
 * is taken at position 59 whatever the frame's length field says.
 */
#include "approval/login_telegram.h"

#include <cstdio>

#include "approval/terminal_settings.h"
#include "common/ansi_text.h"

namespace morvalen::approval {

using common::AnsiMid;
using common::AnsiRight;
using common::FixField;

namespace {

constexpr int kRespCodePosition = 39;
constexpr int kStoreBlockPosition = 59;  // 1-based: behind 4 length and 54 header bytes

// Left-pads with zeros to `width`, e.g. Digits(3, 2) gives "03" and Digits(2026, 4) gives "2026";
// a wider value is not cut to `width`.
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
  // The widths 4+4+8+6+12+2+15+149 add up to 200. Numeric fields are right-aligned with zero fill,
  // so an empty issuer code gives "0000"; text fields are left-aligned with blank fill. The trace
  // number is time plus the store number's last six bytes, e.g. "140305" + "456789".
  return FixField("0100", true, 4) + FixField(GetIniValue(files, kServerSection, kIssueCodeKey, kSettingsFile), true, 4) +
         FixField(date, true, 8) + FixField(time, true, 6) + FixField(time + AnsiRight(store_number, 6), true, 12) +
         FixField("30", true, 2) + FixField(business_number, false, 15) + FixField(auth_number, false, 149);
}

LoginResponse ReadLoginResponse(std::string_view text) {
  LoginResponse r;
  // 4 length bytes + 4 type + 4 issuer + 8 date + 6 time + 12 trace = 38, so the code is at 39–40.
  r.RespCode = AnsiMid(text, kRespCodePosition, 2);
  int p = kStoreBlockPosition;
  r.Name = AnsiMid(text, p, 60);
  r.Number = AnsiMid(text, p + 60, 12);
  // 60 name + 12 number leaves 20 bytes that are not read before the telephone at p+92; the
  // address follows at 92+13 = 105.
  r.Telephone = AnsiMid(text, p + 92, 13);
  r.Address = AnsiMid(text, p + 105, 150);
  return r;
}

}  // namespace morvalen::approval
