#pragma once
// SHA-256 of a byte stream, for telling whether a file on a PC is the one a
// release shipped.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvalen::support {

class Sha256 {
 public:
  Sha256();
  // More bytes of the stream, in pieces of any size.
  void Update(std::string_view bytes);
  // The digest in lower-case hex (64 digits). Ends the stream.
  std::string HexDigest();

 private:
  void Block(const unsigned char* block);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;  // bytes so far
};

// The hex SHA-256 of `bytes`.
std::string Sha256Hex(std::string_view bytes);

}  // namespace morvalen::support
