#pragma once
// The merchant login "0100": its 200-byte request body and the store data of
// its answer.
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace morvalen::approval {

inline constexpr int kLoginBodyWidth = 200;

// Issuer code and the saved store number (for the trace number) come from the
// settings file; date, time and trace number from one reading of the clock.
std::string BuildLoginBody(const platform::FileSystem& files, const platform::Clock& clock,
                           std::string_view business_number, std::string_view auth_number);

struct LoginResponse {
  std::string resp_code;  // "00" = accepted
  // The store block, each field as cut (trailing blanks included).
  std::string store_name, store_number, telephone, address;
};

// Reads the answer's fields. The store block sits at its fixed place, right
// after the 58 bytes before it, whatever the length field counts: the server
// counts characters there, and a Hangul store name would otherwise shift it.
LoginResponse ReadLoginResponse(std::string_view text);

// Saves the store data into "ComInfo" (and "Print" = "1") and the business
// number into the update programs' customer file. False when a write fails.
bool SaveLogin(platform::FileSystem& files, const LoginResponse& response, std::string_view business_number);

}  // namespace morvalen::approval
