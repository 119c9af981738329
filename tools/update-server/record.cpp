/*
 * Formats and writes the record. EscapeBytes makes received bytes printable for one line, and
 * Record::Write appends one whole line per event under a mutex, flushing it at once.
 */
#include "record.h"

namespace morvalen::tools {

std::string EscapeBytes(std::string_view bytes, std::size_t limit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  std::size_t shown = std::min(bytes.size(), limit);
  for (std::size_t i = 0; i < shown; ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\\') {
      text += "\\\\";
    } else if (b == '\r') {
      text += "\\r";
    } else if (b >= 0x20 && b < 0x7F) {
      text += static_cast<char>(b);
    } else {
      text += "\\x";
      text += kHex[b >> 4];
      text += kHex[b & 15];
    }
  }
  // For example, 600 bytes with the default limit show 512 and end in "...(+88 bytes)"; the limit
  // counts input bytes, not the escaped characters.
  if (shown < bytes.size()) text += "...(+" + std::to_string(bytes.size() - shown) + " bytes)";
  return text;
}

void Record::Write(std::uint64_t connection, std::string_view event, std::string_view text) {
  if (out_ == nullptr) return;
  std::lock_guard lock(mutex_);
  *out_ << connection << ' ' << event;
  if (!text.empty()) *out_ << ' ' << text;
  *out_ << '\n';
  out_->flush();
}

}  // namespace morvalen::tools
