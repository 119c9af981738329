#pragma once
// Frames of the approval server protocol.
//
// Plain frame (what is encrypted): "0" + the number of characters of the body
// (a Hangul syllable counts one) + the body. Wire frame: the byte length of the
// cipher text in four digits, zero-filled, + the cipher text, nothing after it.
// Every request of the terminal has a cipher text of 100 to 999 bytes, so its
// length field is "0" + the length; the server's largest answers pass 999.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace morvalen::approval {

// The largest wire frame taken from the server: a cipher text that decrypts
// into the terminal's 2000-byte buffer is shorter than that buffer itself.
inline constexpr size_t kMaxWireFrame = 2000;

std::string BuildPlainFrame(std::string_view body);
std::string BuildWireFrame(std::string_view cipher_text);

// Collects one wire frame that may arrive in pieces. Blanks before it are
// skipped. The four length characters are a hint, never a cut: the cipher
// text is everything that arrived after them. They only say when it is worth
// trying whether what has arrived is the whole frame (ReachedAnnounced); the
// frame ends when it decrypts, when the peer closes or goes quiet, or when
// kMaxWireFrame bytes have arrived, which is all that is kept.
class WireFrameAssembler {
 public:
  void Feed(std::string_view bytes);
  // True until something other than blanks has arrived.
  bool empty() const { return data_.empty(); }
  // True once the bound is reached: nothing more is taken.
  bool full() const { return data_.size() >= kMaxWireFrame || skipped_ >= kMaxWireFrame; }
  // True once at least as many bytes of cipher text have arrived as the
  // length characters announce, and from the first one on when they are no
  // number.
  bool ReachedAnnounced() const;
  // Everything that arrived after the length field, without blanks around it.
  std::string CipherText() const;
  // The cipher text cut at the announced count, when more than that has
  // arrived (a server that sends something behind its frame); else empty.
  std::string AnnouncedCipherText() const;
  // The length field as received (empty until four characters arrived).
  std::string LengthField() const;

 private:
  // The byte count the length field announces, or npos when it is no number.
  size_t Announced() const;

  std::string data_;    // everything after the leading blanks
  size_t skipped_ = 0;  // leading blanks
};

// The plain text of what has arrived, by `open` (the cipher's decryption,
// nullopt when the text does not decrypt and verify): the whole cipher text
// first; only when that fails and more arrived than announced, the cipher
// text cut at the announced count. nullopt when neither opens.
std::optional<std::string> OpenArrived(const WireFrameAssembler& frame,
                                       const std::function<std::optional<std::string>(std::string_view)>& open);

}  // namespace morvalen::approval
