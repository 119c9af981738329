#pragma once
// One known answer of the cipher text format, checked against both
// implementations (Windows CNG in Krypel.dll, OpenSSL in the simulator) so
// that they can never drift apart.
#include <string_view>

#include "approval/krypel/krypel_format.h"

namespace morvalen::krypel::known_answer {

inline Key TheKey() {
  Key key;
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i);  // 00 01 .. 1f
  return key;
}
inline Nonce TheNonce() {
  Nonce nonce;
  for (size_t i = 0; i < nonce.size(); ++i) nonce[i] = static_cast<std::uint8_t>(0xA0 + i);  // a0 a1 .. ab
  return nonce;
}
inline constexpr std::string_view kPlain = "00240100SPED          0000000125";
inline constexpr std::string_view kCipherText = "oKGio6Slpqeoqaqr1ihOGXX6Mo8xNcKXJ1rg/lCMeTCyl3JcrD4Wtk+aRzTPShrKU2xNRPTRXaYYdacY";

}  // namespace morvalen::krypel::known_answer
