#pragma once
// Frames of the approval server protocol.
//
// Plain frame (what is encrypted): "0" + the number of characters of the body
// (a Hangul syllable counts one) + the body. Wire frame: the byte length of the
// cipher text in four digits, zero-filled, + the cipher text, nothing after it.
// Every request of the terminal has a cipher text of 100 to 999 bytes, so its
// length field is "0" + the length; the server's largest answers pass 999.
#include <cstddef>
#include <string>
#include <string_view>

namespace morvalen::approval {

// The largest wire frame taken from the server: a cipher text that decrypts
// into the terminal's 2000-byte buffer is shorter than that buffer itself.
inline constexpr size_t kMaxWireFrame = 2000;

std::string BuildPlainFrame(std::string_view body);
std::string BuildWireFrame(std::string_view cipher_text);

// Collects one wire frame that may arrive in pieces. Blanks before it are
// skipped. The four length characters are a hint only: when they are digits,
// the frame is complete once that many bytes of cipher text have followed them
// (bytes past them are ignored); otherwise no end can be known and the frame
// stays incomplete, for the caller to take what has arrived when the peer
// closes or goes quiet. At most kMaxWireFrame bytes are kept: a frame that
// reaches the bound is complete as it stands.
class WireFrameAssembler {
 public:
  enum class State { kIncomplete, kComplete };

  State Feed(std::string_view bytes);
  State state() const { return state_; }
  // True until something other than blanks has arrived.
  bool empty() const { return data_.empty(); }
  // The cipher text that has arrived: without the length field, cut at the
  // announced count, without blanks around it. Callable in either state.
  std::string CipherText() const;
  // The length field as received (empty until four characters arrived).
  std::string LengthField() const;

 private:
  // The byte count the length field announces, or npos when it is no number.
  size_t Announced() const;

  std::string data_;  // everything after the leading blanks
  size_t skipped_ = 0;  // leading blanks
  State state_ = State::kIncomplete;
};

}  // namespace morvalen::approval
