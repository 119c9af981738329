#pragma once
// Texts and number formats the update run shows and logs.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/number_format.h"
#include "common/text_rules.h"
#include "platform/text_codec.h"

namespace morvalen::client {

// A text written in this source (UTF-8) in the ANSI code page of the data texts.
inline std::string Ansi(std::string_view utf8) { return platform::Utf8ToAnsi(utf8); }

inline constexpr char kDQ = '"';
inline std::string Quoted(std::string_view text) { return kDQ + std::string(text) + kDQ; }

// "###,###,###,###,##0" and the same with " Bytes"; "###,###,##0 Files".
inline std::string ByteCount(std::int64_t n) { return common::GroupThousands(n); }
inline std::string Bytes(std::int64_t n) { return common::GroupThousands(n) + " Bytes"; }
inline std::string Files(std::int64_t n) { return common::GroupThousands(n) + " Files"; }
// "30,000 ms": a wait as the log names it.
inline std::string Milliseconds(std::chrono::milliseconds wait) { return common::GroupThousands(wait.count()) + " ms"; }
// "00" step numbers, "000" lengths, "(000)" item numbers.
inline std::string TwoDigits(std::int64_t n) { return common::ZeroPadded(n, 2); }
inline std::string ThreeDigits(std::int64_t n) { return common::ZeroPadded(n, 3); }

// The file-name part of a Windows path (after the last backslash).
inline std::string_view FileNamePart(std::string_view path) {
  std::size_t slash = path.find_last_of('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace morvalen::client
