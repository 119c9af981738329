/*
 * Makes reproducible content of any size from fixed-size blocks that differ only in a stamped
 * block number, and its gzip form. GenerateContent passes the plain content to a callback in
 * block-sized pieces. GeneratedGzip compresses once at construction only to count bytes, then
 * compresses again on every Stream call, passing on the bytes after skip.
 */
#include "generated_content.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "protocol/stream_compression.h"
#include "quiet_log_port.h"

namespace morvalen::tools {
namespace {

const std::string& BlockText() {
  // Built once on first use: the line repeats until the block is full and is then cut to exactly
  // kGeneratedBlock bytes.
  static const std::string text = [] {
    const std::string_view line = "Morvalen generated content, a line of a large download that compresses well.\n";
    std::string block;
    while (block.size() < kGeneratedBlock) block += line;
    block.resize(kGeneratedBlock);
    return block;
  }();
  return text;
}

// Block `number` of the content, whole.
void MakeBlock(std::uint64_t number, std::string& block) {
  block = BlockText();
  char name[32];
  const int length = std::snprintf(name, sizeof name, "block %016llu\n", static_cast<unsigned long long>(number));
  // The stamp overwrites the block's start without its terminating zero: block 7 begins "block
  // 0000000000000007" and a newline, 23 bytes.
  std::memcpy(block.data(), name, static_cast<std::size_t>(length));
}

// The content as a file read from its start.
class GeneratedInput final : public platform::InputFile {
 public:
  explicit GeneratedInput(std::uint64_t size) : size_(size) {}
  std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size && at_ < size_) {
      const std::uint64_t number = at_ / kGeneratedBlock;
      // made_ starts at UINT64_MAX so the first read builds its block; later reads rebuild only on
      // entering a new block.
      if (number != made_) {
        MakeBlock(number, block_);
        made_ = number;
      }
      const std::size_t offset = static_cast<std::size_t>(at_ % kGeneratedBlock);
      const std::size_t n = static_cast<std::size_t>(
          std::min<std::uint64_t>({size - done, kGeneratedBlock - offset, size_ - at_}));
      std::memcpy(buffer + done, block_.data() + offset, n);
      done += n;
      at_ += n;
    }
    return done;
  }

 private:
  std::uint64_t size_;
  std::uint64_t at_ = 0;
  std::uint64_t made_ = UINT64_MAX;
  std::string block_;
};

// The gzip bytes as they are made, from `skip` on, to `take`.
class StreamOutput final : public platform::OutputFile {
 public:
  StreamOutput(std::uint64_t skip, const std::function<bool(std::string_view)>* take) : skip_(skip), take_(take) {}
  bool Write(std::string_view bytes) override {
    total_ += bytes.size();
    // skip_ is spent across calls while total_ counts every byte, skipped ones too, so with no
    // take the object only measures.
    const std::size_t dropped = static_cast<std::size_t>(std::min<std::uint64_t>(skip_, bytes.size()));
    skip_ -= dropped;
    bytes.remove_prefix(dropped);
    if (take_ == nullptr || bytes.empty()) return true;
    stopped_ = !(*take_)(bytes);
    return !stopped_;
  }
  std::uint64_t total() const { return total_; }
  bool stopped() const { return stopped_; }

 private:
  std::uint64_t skip_;
  const std::function<bool(std::string_view)>* take_;
  std::uint64_t total_ = 0;
  bool stopped_ = false;
};

}  // namespace

bool GenerateContent(std::uint64_t size, const std::function<bool(std::string_view)>& take) {
  GeneratedInput in(size);
  std::string piece(kGeneratedBlock, '\0');
  // Reads from the start fill whole blocks: the pieces are the blocks.
  while (const std::size_t n = *in.Read(piece.data(), piece.size())) {
    if (!take(std::string_view(piece).substr(0, n))) return false;
  }
  return true;
}

GeneratedGzip::GeneratedGzip(std::uint64_t content_size) : content_size_(content_size) {
  QuietLogPort log;
  GeneratedInput in(content_size_);
  StreamOutput count(0, nullptr);
  protocol::IdCompressFile(log, 0, "generated", in, count);
  size_ = count.total();
}

bool GeneratedGzip::Stream(std::uint64_t skip, const std::function<bool(std::string_view)>& take) const {
  QuietLogPort log;
  GeneratedInput in(content_size_);
  StreamOutput out(skip, &take);
  protocol::IdCompressFile(log, 0, "generated", in, out);
  // False only when take refused bytes; a skip at or past the compressed size passes nothing and
  // returns true.
  return !out.stopped();
}

}  // namespace morvalen::tools
