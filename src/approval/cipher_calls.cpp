#include "approval/cipher_calls.h"

#include <cstring>
#include <vector>

namespace morvalen::approval {
namespace {

constexpr size_t kMaxInput = 32767;

using Entry = int (CipherLibrary::*)(const char*, int, char*);

// Calls the entry with a NUL-terminated copy of the input and a blank-filled
// buffer; the buffer's text up to the first NUL, or nullopt on failure.
std::optional<std::string> Call(CipherLibrary& cipher, Entry entry, std::string_view input) {
  if (input.size() > kMaxInput) return std::nullopt;
  std::string in(input);
  std::vector<char> out(kCipherBufferSize, ' ');
  if ((cipher.*entry)(in.c_str(), static_cast<int>(in.size()), out.data()) != 0) return std::nullopt;
  const void* nul = std::memchr(out.data(), '\0', out.size());
  size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - out.data()) : out.size();
  return std::string(out.data(), n);
}

}  // namespace

std::optional<std::string> EncryptFrame(CipherLibrary& cipher, std::string_view frame) {
  std::optional<std::string> text = Call(cipher, &CipherLibrary::KrypelEncrypt, frame);
  if (!text) return std::nullopt;
  size_t first = text->find_first_not_of(' ');
  size_t last = text->find_last_not_of(' ');
  if (first == std::string::npos || last == first) return std::nullopt;
  return text->substr(first, last - first);  // drops the terminator at `last`
}

std::optional<std::string> DecryptFrame(CipherLibrary& cipher, std::string_view cipher_text) {
  return Call(cipher, &CipherLibrary::KrypelDecrypt, cipher_text);
}

}  // namespace morvalen::approval
