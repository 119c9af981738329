#pragma once
// The cipher text format of the terminal's cipher library, shared by the
// library itself and by the approval server simulator, which differ only in
// where their AES-256-GCM comes from.
//
// Cipher text = Base64( nonce (12 bytes) | AES-256-GCM( plain ) | tag (16 bytes) ),
// with a fresh random nonce for every message. Nothing is compressed before
// sealing, so the length of a cipher text tells only the length of its plain
// text (never, say, how long an authentication number is). The largest
// telegram, a 978-byte answer, becomes 1344 characters: its length still fits
// the four length characters and the 2000-byte buffers.
//
// The key is 32 bytes, written as 64 hexadecimal digits under key "Key" of
// section "Krypel" in the key file "Krypel.ini", which lies in the folder of
// the library (C:\Morvalen\Krypel.ini on an installed PC).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvalen::krypel {

inline constexpr size_t kKeySize = 32;
inline constexpr size_t kNonceSize = 12;
inline constexpr size_t kTagSize = 16;
// Written after the cipher text; neither a blank nor a Base64 character.
inline constexpr char kTerminator = '#';

inline constexpr std::string_view kKeyFileName = "Krypel.ini";
inline constexpr std::string_view kKeySection = "Krypel";
inline constexpr std::string_view kKeyName = "Key";

// Return values of the library's entry points.
enum KrypelResult : int {
  kKrypelOk = 0,
  kKrypelBadArguments = -1,  // a null pointer or a negative length
  kKrypelNoKey = -2,         // the key file or its key is missing or not 64 hex digits
  kKrypelTooLong = -3,       // the result does not fit the 2000-byte output buffer
  kKrypelUndecryptable = -4, // not a cipher text of this key
  kKrypelCipherFailed = -5,  // the system's cipher or random source failed
  kKrypelInternalError = -6,
};
inline constexpr size_t kOutputBufferSize = 2000;

using Key = std::array<std::uint8_t, kKeySize>;
using Nonce = std::array<std::uint8_t, kNonceSize>;

// AES-256-GCM without additional data; the tag follows the cipher bytes.
class Aead {
 public:
  virtual ~Aead() = default;
  virtual std::optional<std::string> Seal(const Key& key, const Nonce& nonce, std::string_view plain) const = 0;
  // nullopt when the tag does not match.
  virtual std::optional<std::string> Open(const Key& key, const Nonce& nonce, std::string_view sealed) const = 0;
};

// The cipher text of `plain` under `nonce` (without the terminator).
std::optional<std::string> SealText(const Aead& aead, const Key& key, const Nonce& nonce, std::string_view plain);
// The plain text of a cipher text (a trailing terminator is allowed); nullopt
// when it is not Base64, too short, damaged or sealed under another key.
std::optional<std::string> OpenText(const Aead& aead, const Key& key, std::string_view text);

// The library's entry points once key and nonce are at hand: seal or open
// `input` and write the result into the 2000-byte `output` as the contract
// says (cipher text and terminator; plain text and a NUL when there is room).
// On failure `output` is left untouched.
KrypelResult WriteEncrypted(const Aead& aead, const Key& key, const Nonce& nonce, std::string_view input,
                            char* output);
KrypelResult WriteDecrypted(const Aead& aead, const Key& key, std::string_view input, char* output);

// A key from its 64 hexadecimal digits (blanks around them allowed).
std::optional<Key> ParseKey(std::string_view hex);

}  // namespace morvalen::krypel
