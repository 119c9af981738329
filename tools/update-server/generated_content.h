#pragma once
// Files of any size that the simulator makes up as it sends them (scenario
// content generated:N), so that a test can deliver an update of several
// gigabytes without a file of that size anywhere and without holding it in
// memory. The content is the same for the same size and compresses well:
// each 64 KiB block is lines of text whose first line names the block
// ("block 0000000000000042\n"), so a piece out of place changes the bytes.
//
// Its gzip form is made on the fly too: once when the server starts, to learn
// its size (the size line comes before the data), and again each time it is
// sent. Both passes read the same pieces, so they give the same bytes.
#include <cstdint>
#include <functional>
#include <string_view>

namespace morvalen::tools {

inline constexpr std::uint64_t kGeneratedBlock = 64 * 1024;

// Hands the first `size` bytes of generated content to `take` in pieces of at
// most kGeneratedBlock, in order; stops early when `take` returns false.
// False when it stopped early.
bool GenerateContent(std::uint64_t size, const std::function<bool(std::string_view)>& take);

class GeneratedGzip {
 public:
  // Compresses the content once to learn the size of its gzip form.
  explicit GeneratedGzip(std::uint64_t content_size);

  std::uint64_t size() const { return size_; }
  // Hands the gzip bytes from `skip` on to `take` in pieces, in order;
  // stops early when `take` returns false. False when it stopped early.
  bool Stream(std::uint64_t skip, const std::function<bool(std::string_view)>& take) const;

 private:
  std::uint64_t content_size_;
  std::uint64_t size_ = 0;
};

}  // namespace morvalen::tools
