#pragma once
// Frames of the approval server protocol.
//
// Plain frame (what is encrypted): "0" + the number of characters of the body
// (a Hangul syllable counts one) + the body. Wire frame: "0" + the byte length
// of the cipher text + the cipher text, nothing after it. Both length fields
// have four characters for every telegram of this system.
#include <cstddef>
#include <string>
#include <string_view>

namespace morvalen::approval {

// The largest wire frame taken from the server: a cipher text that decrypts
// into the terminal's 2000-byte buffer is shorter than that buffer itself.
inline constexpr size_t kMaxWireFrame = 2000;

std::string BuildPlainFrame(std::string_view body);
std::string BuildWireFrame(std::string_view cipher_text);

// Collects one wire frame that may arrive in pieces. Blanks before the frame
// are skipped. When its first four characters are digits, the frame is
// complete once that many bytes of cipher text have followed them; bytes past
// it are ignored. When they are not digits, no end can be known, so the frame
// is complete with the data that has arrived (the four characters are skipped
// unread either way). A frame that announces or brings more than
// kMaxWireFrame bytes is refused.
class WireFrameAssembler {
 public:
  enum class State { kIncomplete, kComplete, kTooLong };

  State Feed(std::string_view bytes);
  State state() const { return state_; }
  // The cipher text without the length field and without blanks around it.
  // REQUIRES: state() == kComplete.
  std::string CipherText() const;
  // The length field as received (empty until four characters arrived).
  std::string LengthField() const;

 private:
  std::string data_;  // everything after the leading blanks
  State state_ = State::kIncomplete;
};

}  // namespace morvalen::approval
