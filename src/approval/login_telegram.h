#pragma once
// The merchant login "0100": the 200-byte request body and the fields of its
// answer, whose store block the terminal saves for its receipts and telegrams.
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace morvalen::approval {

inline constexpr int kLoginBodyWidth = 200;

// The login body: message type, issuer code, date, time, trace number (time
// and the last six bytes of the saved store number), "30", the business number
// and the authentication number as typed. Issuer code and store number come
// from the settings file.
std::string BuildLoginBody(const platform::FileSystem& files, const platform::Clock& clock,
                           std::string_view business_number, std::string_view auth_number);

// The fields of a login answer, each cut to its width (trailing blanks kept).
struct LoginResponse {
  std::string RespCode;   // "00" = accepted
  std::string Name;       // 60 bytes
  std::string Number;     // 12 bytes
  std::string Telephone;  // 13 bytes
  std::string Address;    // 150 bytes
};

// Reads the answer's plain frame. The store block stands at its fixed place
// behind the 58 bytes of length field and header; it is not found from the
// length field, which counts characters, so a store name in Hangul would
// shift a block counted back from that end.
LoginResponse ReadLoginResponse(std::string_view text);

}  // namespace morvalen::approval
