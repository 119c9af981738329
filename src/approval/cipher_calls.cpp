#include "approval/cipher_calls.h"

#include <cstring>
#include <vector>

namespace morvalen::approval {
namespace {

constexpr size_t kMaxInput = 32767;

using Entry = int (CipherLibrary::*)(const char*, int, char*);

// Calls the entry with a NUL-terminated copy of the input and a blank-filled
// buffer and hands back the whole buffer. The return value is not looked at:
// libraries that keep the buffer contract differ in what they return.
std::optional<std::string> Call(CipherLibrary& cipher, Entry entry, std::string_view input) {
  if (input.size() > kMaxInput) return std::nullopt;
  std::string in(input);
  std::string out(kCipherBufferSize, ' ');
  (cipher.*entry)(in.c_str(), static_cast<int>(in.size()), out.data());
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<std::string> EncryptFrame(CipherLibrary& cipher, std::string_view frame) {
  std::optional<std::string> buffer = Call(cipher, &CipherLibrary::KrypelEncrypt, frame);
  if (!buffer) return std::nullopt;
  std::string_view text = *buffer;
  // Cipher text is printable, so a NUL can only be the terminator; any other
  // terminator is the last character before the buffer's blanks.
  if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
    text = TrimBlanks(text.substr(0, nul));
  } else {
    text = TrimBlanks(text);
    if (!text.empty()) text.remove_suffix(1);
  }
  if (text.empty()) return std::nullopt;  // the library wrote nothing usable
  return std::string(text);
}

std::optional<DecryptedFrame> DecryptFrameMarked(CipherLibrary& cipher, std::string_view cipher_text) {
  std::optional<std::string> buffer = Call(cipher, &CipherLibrary::KrypelDecrypt, cipher_text);
  if (!buffer) return std::nullopt;
  std::string_view text = *buffer;
  bool open_ended = false;
  if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
    text = text.substr(0, nul);
  } else {
    // The blanks behind the frame are the buffer's own filling.
    text = text.substr(0, text.find_last_not_of(' ') + 1);
    open_ended = true;
  }
  if (text.find_first_not_of(' ') == std::string_view::npos) return std::nullopt;  // still blank
  return DecryptedFrame{std::string(text), open_ended};
}

std::optional<std::string> DecryptFrame(CipherLibrary& cipher, std::string_view cipher_text) {
  std::optional<DecryptedFrame> frame = DecryptFrameMarked(cipher, cipher_text);
  if (!frame) return std::nullopt;
  return std::move(frame->text);
}

}  // namespace morvalen::approval
