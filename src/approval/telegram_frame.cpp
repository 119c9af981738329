/*
 * Builds the two frames of the protocol and collects a wire frame that arrives in pieces.
 * WireFrameAssembler keeps what follows any leading blanks, up to kMaxWireFrame bytes, and reads
 * its four length characters only as a hint. OpenArrived decrypts the whole cipher text first and
 * falls back to the cut at the announced count.
 */
#include "approval/telegram_frame.h"

#include <algorithm>

#include "common/ansi_text.h"


namespace morvalen::approval {

using common::AnsiLen;
using common::CharLen;
using common::FixField;

namespace {

constexpr size_t kLengthWidth = 4;

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string BuildPlainFrame(std::string_view body) {
  // A "0" goes before the decimal character count, so a 450-character body gives "0450".
  return "0" + std::to_string(CharLen(body)) + std::string(body);
}

std::string BuildWireFrame(std::string_view cipher_text) {
  return FixField(std::to_string(AnsiLen(cipher_text)), true, kLengthWidth) + std::string(cipher_text);
}

void WireFrameAssembler::Feed(std::string_view bytes) {
  if (full()) return;
  if (data_.empty()) {
    // An all-blank piece makes find_first_not_of return npos, which min turns into the piece's
    // size, so runs of blanks only grow skipped_.
    size_t blanks = std::min(bytes.find_first_not_of(' '), bytes.size());
    skipped_ += blanks;
    bytes.remove_prefix(blanks);
  }
  // The full() check above keeps data_ below the bound, so this subtraction cannot wrap; the rest
  // of an oversized piece is dropped.
  data_.append(bytes.substr(0, kMaxWireFrame - data_.size()));
}

size_t WireFrameAssembler::Announced() const {
  if (data_.size() < kLengthWidth) return std::string::npos;
  std::string_view length = std::string_view(data_).substr(0, kLengthWidth);
  if (!AllDigits(length)) return std::string::npos;
  return std::stoul(std::string(length));
}

bool WireFrameAssembler::ReachedAnnounced() const {
  // With only the length field in, as with "0000", the frame never counts as reached.
  if (data_.size() <= kLengthWidth) return false;
  size_t announced = Announced();
  return announced == std::string::npos || data_.size() >= kLengthWidth + announced;
}

std::string WireFrameAssembler::CipherText() const {
  if (data_.size() <= kLengthWidth) return {};
  return std::string(TrimBlanks(std::string_view(data_).substr(kLengthWidth)));
}

std::string WireFrameAssembler::AnnouncedCipherText() const {
  size_t announced = Announced();
  std::string_view arrived = std::string_view(data_);
  while (!arrived.empty() && arrived.back() == ' ') arrived.remove_suffix(1);
  // Trailing blanks are dropped first, so they never count as bytes past the frame. Only strictly
  // more than announced gives a cut: "0004ABCDEFGHIJ" is 14 > 4 + 4 bytes and yields "ABCD".
  if (announced == std::string::npos || arrived.size() <= kLengthWidth + announced) return {};
  return std::string(TrimBlanks(arrived.substr(kLengthWidth, announced)));
}

std::string WireFrameAssembler::LengthField() const { return data_.substr(0, std::min(data_.size(), kLengthWidth)); }

std::optional<std::string> OpenArrived(const WireFrameAssembler& frame,
                                       const std::function<std::optional<std::string>(std::string_view)>& open) {
  if (std::optional<std::string> plain = open(frame.CipherText())) return plain;
  std::string announced = frame.AnnouncedCipherText();
  if (announced.empty()) return std::nullopt;
  return open(announced);
}

}  // namespace morvalen::approval
