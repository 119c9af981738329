/*
 * Converts bytes to and from Base64 and wraps that for stored settings text, which goes from ANSI
 * to UTF-8 to Base64 on the way out and back on the way in. Encoding turns each three bytes into
 * four characters. Decoding looks each character up in a 256-entry table holding its six-bit
 * value, or -1 for anything else. The string wrappers catch every std::exception, log it and hand
 * the input back.
 */
#include "common/value_encoding.h"

#include <array>
#include <stdexcept>

#include "common/exception_text.h"
#include "common/log_writer.h"
#include "platform/text_codec.h"

namespace morvalen::common {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet, '=' included, maps to -1, so the decoder can refuse it with a
// single lookup.
constexpr std::array<int, 256> MakeDecodeTable() {
  std::array<int, 256> table{};
  for (int& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr auto kDecode = MakeDecodeTable();

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte yields two characters and "==", and two leftover bytes yield three
  // characters and "=". For example, "f" (0x66) gives v = 0x660000 and the text "Zg==".
  if (size_t rest = bytes.size() - i; rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text, Base64Mode mode) {
  if (mode == Base64Mode::kStrict && text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  unsigned bits = 0;
  int count = 0;  // characters of the current group of four
  size_t i = 0;
  // Decoding stops at the first '='. Bits collects up to 24 bits, and each full group of four
  // characters emits three bytes.
  for (; i < text.size() && text[i] != '='; ++i) {
    int d = kDecode[static_cast<unsigned char>(text[i])];
    if (d < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<unsigned>(d);
    if (++count == 4) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>((bits >> 8) & 0xFF);
      out += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // Padding may only close the last group, and only to its full length.
  size_t pad = text.size() - i;
  for (; i < text.size(); ++i)
    if (text[i] != '=') return std::nullopt;
  // Strict mode allows at most two '=', and they must fill the last group to four. "Z===" passes
  // the length check but fails here.
  if (mode == Base64Mode::kStrict && (pad > 2 || (pad > 0 && count + pad != 4))) return std::nullopt;
  if (count == 1 && mode == Base64Mode::kStrict) return std::nullopt;
  // A short group is shifted left to a full 24 bits before its bytes are taken. "Zm8" has three
  // characters, so it takes one six-bit shift and gives "fo". A lone leftover character holds less
  // than a byte and is dropped in lenient mode.
  if (count >= 2) out += static_cast<char>((bits << (6 * (4 - count))) >> 16);
  if (count == 3) out += static_cast<char>(((bits << 6) >> 8) & 0xFF);
  return out;
}

std::string EncodeString(LogWriter& log, std::string_view text) {
  try {
    return EncodeBase64(platform::AnsiToUtf8(text));
  } catch (const std::exception& error) {
    log.LogFileWrite(0, "E1", "pDefine.EncodeString", ExceptionText(error), "-1");
    return std::string(text);
  }
}

std::string DecodeString(LogWriter& log, std::string_view text) {
  try {
    auto bytes = DecodeBase64(text, Base64Mode::kLenient);
    // Turning the failed decode into an exception sends it down the same catch path that logs the
    // error and returns the input.
    if (!bytes) throw std::invalid_argument("'" + std::string(text) + "' is not a valid Base64 text");
    return platform::Utf8ToAnsi(*bytes);
  } catch (const std::exception& error) {
    log.LogFileWrite(0, "E1", "pDefine.DecodeString", ExceptionText(error), "-1");
    return std::string(text);
  }
}

}  // namespace morvalen::common
