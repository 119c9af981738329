#pragma once
// Writes a ZIP archive front to back into a sink, one entry at a time, with
// deflate (zlib, raw, level 1) for file contents. Memory stays bounded: file
// contents pass through fixed buffers, and only the central directory (a few
// dozen bytes per entry) is kept until Finish.
//
// Names come in the ANSI code page, relative, with backslashes; they are
// stored with forward slashes. A name with characters beyond ASCII is stored
// in UTF-8 and flagged so (general-purpose bit 11), as current readers expect
// of non-ASCII names. With that flag set the name field must be
// UTF-8, and no standard field carries a second, code-page spelling, so
// readers that ignore the flag show such names garbled; ASCII names carry no
// flag and read the same everywhere.
//
// No ZIP64: an entry that could push the archive or one of its sizes past
// 4 GiB, or one beyond 65,535 entries, is refused and nothing of it written.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_reader.h"

namespace morvalen::protocol {

// Where the archive bytes go, in order.
class ZipSink {
 public:
  virtual ~ZipSink() = default;
  // Appends the bytes; false when they could not be written.
  virtual bool Write(std::string_view bytes) = 0;
};

enum class ZipAddResult {
  kAdded,
  kUnreadable,     // the first read failed: nothing of the entry was written
  kReadCut,        // a later read failed: the entry holds the bytes read before, with their CRC
  kLimitExceeded,  // would pass 4 GiB or 65,535 entries: nothing written
  kSinkFailed,     // the archive could not be written; the writer is unusable
};

class ZipWriter {
 public:
  // Bytes of file content read and compressed at a time.
  static constexpr std::size_t kChunkSize = std::size_t{256} << 10;
  static constexpr std::uint64_t kMaxArchiveSize = 0xFFFFFFFFu;
  static constexpr std::size_t kMaxEntries = 0xFFFF;

  explicit ZipWriter(ZipSink& sink);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // A folder entry ("logs\old" is stored as "logs/old/").
  ZipAddResult AddDirectory(std::string_view ansi_name, const platform::LocalDateTime& modified);
  // A file entry holding at most max_size bytes read from input (what the file
  // holds when it was listed; bytes appended since are left for the next run).
  ZipAddResult AddFile(std::string_view ansi_name, const platform::LocalDateTime& modified,
                       platform::InputFile& input, std::uint64_t max_size);
  // Writes the central directory and the end record; false when the sink failed.
  [[nodiscard]] bool Finish();

  std::size_t entry_count() const { return entries_.size(); }
  std::uint64_t bytes_written() const { return offset_; }

 private:
  struct Entry {
    std::string name;  // as stored
    std::uint16_t flags = 0, method = 0, time = 0, date = 0;
    std::uint32_t crc = 0, compressed = 0, size = 0, offset = 0, attributes = 0;
  };
  class Deflater;

  bool Emit(std::string_view bytes);
  bool Fits(std::uint64_t entry_bytes) const;
  bool WriteLocalHeader(const Entry& entry);
  ZipAddResult StreamDeflated(Entry& entry, platform::InputFile& input, std::uint64_t max_size,
                              std::string_view first_chunk);

  ZipSink& sink_;
  std::unique_ptr<Deflater> deflater_;
  std::vector<Entry> entries_;
  std::uint64_t directory_size_ = 0;
  std::uint64_t offset_ = 0;
  bool failed_ = false;
  std::string in_buffer_, out_buffer_;
};

}  // namespace morvalen::protocol
