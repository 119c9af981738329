#include "approval/telegram_frame.h"

#include <algorithm>

#include "approval/ansi_text.h"

namespace morvalen::approval {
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
  return "0" + std::to_string(CharLen(body)) + std::string(body);
}

std::string BuildWireFrame(std::string_view cipher_text) {
  return FixField(std::to_string(AnsiLen(cipher_text)), true, kLengthWidth) + std::string(cipher_text);
}

WireFrameAssembler::State WireFrameAssembler::Feed(std::string_view bytes) {
  if (state_ != State::kIncomplete) return state_;
  if (data_.empty()) {
    size_t blanks = std::min(bytes.find_first_not_of(' '), bytes.size());
    skipped_ += blanks;
    bytes.remove_prefix(blanks);
  }
  data_.append(bytes.substr(0, kMaxWireFrame - data_.size()));
  size_t announced = Announced();
  if (data_.size() >= kMaxWireFrame || skipped_ >= kMaxWireFrame ||
      (announced != std::string::npos && data_.size() >= kLengthWidth + announced))
    state_ = State::kComplete;
  return state_;
}

size_t WireFrameAssembler::Announced() const {
  if (data_.size() < kLengthWidth) return std::string::npos;
  std::string_view length = std::string_view(data_).substr(0, kLengthWidth);
  if (!AllDigits(length)) return std::string::npos;
  return std::stoul(std::string(length));
}

std::string WireFrameAssembler::CipherText() const {
  if (data_.size() <= kLengthWidth) return {};
  std::string_view text = std::string_view(data_).substr(kLengthWidth);
  if (size_t announced = Announced(); announced != std::string::npos) text = text.substr(0, announced);
  return std::string(TrimBlanks(text));
}

std::string WireFrameAssembler::LengthField() const { return data_.substr(0, std::min(data_.size(), kLengthWidth)); }

}  // namespace morvalen::approval
