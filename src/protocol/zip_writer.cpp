/*
 * Builds a ZIP archive in one forward pass. Each Add call emits the entry's local header (and, for
 * a non-empty file, a raw-deflate stream and a data descriptor) and keeps a small Entry in
 * entries_. Finish then writes one central header per kept entry and the end record. Fits reserves
 * room for every central header promised so far, so the directory still fits once an entry is
 * accepted. A sink or zlib failure sets failed_, after which every call fails.
 */
#include "protocol/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <tuple>

#include "platform/text_codec.h"

namespace morvalen::protocol {
namespace {

// Record signatures, written little-endian by Put32; the sizes are the fixed part of each record,
// before its name.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kDescriptorSize = 16;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndRecordSize = 22;

constexpr std::uint16_t kVersion = 20;  // deflate and folders
// Made on NTFS: readers then take the names as they are. Marked as made on
// FAT, Info-ZIP's unzip converts names from an OEM code page even when they
// are flagged as UTF-8, garbling them.
constexpr std::uint16_t kMadeBy = (11 << 8) | kVersion;
// Bit 3 defers the CRC and sizes to a descriptor after the data, so the local header holds zeros
// for them; bit 11 marks a UTF-8 name.
constexpr std::uint16_t kFlagDescriptor = 0x0008;
constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint32_t kAttributeDirectory = 0x10;
constexpr std::uint32_t kAttributeArchive = 0x20;

constexpr int kLevel = 1;
// Negative window bits make zlib emit raw deflate with no zlib header or trailer, the form a ZIP
// entry holds.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;

// Little-endian, as every ZIP field is: Put16(out, 0x1234) appends 0x34, then 0x12.
void Put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The stored name and whether it is flagged as UTF-8.
std::pair<std::string, bool> StoredName(std::string_view ansi_name) {
  // Pure ASCII names are kept byte for byte and unflagged; only non-ASCII names go through the
  // code-page conversion.
  bool utf8 = !IsAscii(ansi_name);
  std::string name = utf8 ? platform::AnsiToUtf8(ansi_name) : std::string(ansi_name);
  // After the conversion a backslash byte can only be a backslash.
  std::replace(name.begin(), name.end(), '\\', '/');
  return {std::move(name), utf8};
}

// MS-DOS date and time (two-second steps, years 1980 to 2107).
std::pair<std::uint16_t, std::uint16_t> DosDateTime(const platform::LocalDateTime& t) {
  // Years before 1980 fall back to 1980-01-01 00:00 (date month 1, day 1, year 0); the year field
  // has seven bits, so later years clamp to 2107. For 14:03:06 the time is (14<<11)|(3<<5)|3 =
  // 28771.
  if (t.year < 1980) return {0, (1 << 5) | 1};
  int year = std::min(t.year, 2107) - 1980;
  auto time = static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
  auto date = static_cast<std::uint16_t>((year << 9) | (t.month << 5) | t.day);
  return {time, date};
}

// The most a deflate stream of n bytes can take (stored blocks at worst).
std::uint64_t DeflateBound(std::uint64_t n) { return n + (n >> 12) + (n >> 14) + 64; }

}  // namespace

// One raw-deflate stream, reset for each entry rather than rebuilt.
class ZipWriter::Deflater {
 public:
  // The destructor ends the stream only when setup succeeded; the writer treats a false ok() as
  // already failed.
  Deflater() {
    ok_ = deflateInit2(&stream_, kLevel, Z_DEFLATED, kRawWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (ok_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool ok() const { return ok_; }
  bool Reset() { return deflateReset(&stream_) == Z_OK; }

  // Compresses input (all of it when finish is false; the end of the stream
  // when true) and hands every full output buffer to emit.
  template <class Emit>
  bool Run(std::string_view input, bool finish, std::string& out, Emit emit) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream_.avail_in = static_cast<uInt>(input.size());
    for (;;) {
      // Each pass reuses all of out as the output window, so emit must take the bytes before the
      // next pass overwrites them.
      stream_.next_out = reinterpret_cast<Bytef*>(out.data());
      stream_.avail_out = static_cast<uInt>(out.size());
      int rc = deflate(&stream_, finish ? Z_FINISH : Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) return false;
      std::size_t produced = out.size() - stream_.avail_out;
      if (produced > 0 && !emit(std::string_view(out.data(), produced))) return false;
      // Without finish, the input is done once all of it is taken and deflate left room in out, so
      // nothing more is pending; with finish, only Z_STREAM_END ends the loop.
      if (finish ? rc == Z_STREAM_END : (stream_.avail_in == 0 && stream_.avail_out != 0)) return true;
    }
  }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

// Both buffers are sized up front: Read fills in_buffer_ through data(), and Run gives
// out_buffer_.size() to zlib as its output room.
ZipWriter::ZipWriter(ZipSink& sink)
    : sink_(sink), deflater_(std::make_unique<Deflater>()), in_buffer_(kChunkSize, '\0'),
      out_buffer_(kChunkSize, '\0') {
  failed_ = !deflater_->ok();
}

ZipWriter::~ZipWriter() = default;

// offset_ counts only bytes the sink accepted, so it is where the next record starts; entry
// offsets and the directory offset come from it.
bool ZipWriter::Emit(std::string_view bytes) {
  if (failed_) return false;
  if (!sink_.Write(bytes)) {
    failed_ = true;
    return false;
  }
  offset_ += bytes.size();
  return true;
}

// entry_bytes must include the entry's own central header; directory_size_ covers the entries
// already kept, and the end record is reserved as well.
bool ZipWriter::Fits(std::uint64_t entry_bytes) const {
  return entries_.size() < kMaxEntries &&
         offset_ + entry_bytes + directory_size_ + kEndRecordSize <= kMaxArchiveSize;
}

// For a deflated entry crc, compressed and size are still zero here; the descriptor carries them.
// The extra-field length is always 0.
bool ZipWriter::WriteLocalHeader(const Entry& entry) {
  std::string header;
  header.reserve(kLocalHeaderSize + entry.name.size());
  Put32(header, kLocalHeaderSignature);
  Put16(header, kVersion);
  Put16(header, entry.flags);
  Put16(header, entry.method);
  Put16(header, entry.time);
  Put16(header, entry.date);
  Put32(header, entry.crc);
  Put32(header, entry.compressed);
  Put32(header, entry.size);
  Put16(header, static_cast<std::uint32_t>(entry.name.size()));
  Put16(header, 0);
  header += entry.name;
  return Emit(header);
}

ZipAddResult ZipWriter::AddDirectory(std::string_view ansi_name, const platform::LocalDateTime& modified) {
  if (failed_) return ZipAddResult::kSinkFailed;
  Entry entry;
  auto [name, utf8] = StoredName(ansi_name);
  entry.name = std::move(name);
  if (entry.name.empty() || entry.name.back() != '/') entry.name += '/';
  entry.flags = utf8 ? kFlagUtf8 : 0;
  entry.method = kStored;
  std::tie(entry.time, entry.date) = DosDateTime(modified);
  entry.attributes = kAttributeDirectory;
  std::uint64_t central = kCentralHeaderSize + entry.name.size();
  if (!Fits(kLocalHeaderSize + entry.name.size() + central)) return ZipAddResult::kLimitExceeded;
  entry.offset = static_cast<std::uint32_t>(offset_);
  if (!WriteLocalHeader(entry)) return ZipAddResult::kSinkFailed;
  directory_size_ += central;
  entries_.push_back(std::move(entry));
  return ZipAddResult::kAdded;
}

ZipAddResult ZipWriter::AddFile(std::string_view ansi_name, const platform::LocalDateTime& modified,
                                platform::InputFile& input, std::uint64_t max_size) {
  if (failed_) return ZipAddResult::kSinkFailed;
  Entry entry;
  auto [name, utf8] = StoredName(ansi_name);
  entry.name = std::move(name);
  entry.flags = utf8 ? kFlagUtf8 : 0;
  std::tie(entry.time, entry.date) = DosDateTime(modified);
  entry.attributes = kAttributeArchive;
  std::uint64_t central = kCentralHeaderSize + entry.name.size();
  // The worst-case compressed size is reserved before anything is read, so a file cannot overrun
  // the limit mid-stream. For max_size 1048576 the reserve is 1048576 + 256 + 64 + 64 = 1048960
  // bytes plus headers.
  if (max_size >= kMaxArchiveSize ||
      !Fits(kLocalHeaderSize + entry.name.size() + DeflateBound(max_size) + kDescriptorSize + central)) {
    return ZipAddResult::kLimitExceeded;
  }

  // Nothing is written before the file has proved readable.
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, max_size));
  auto got = input.Read(in_buffer_.data(), want);
  if (!got) return ZipAddResult::kUnreadable;
  std::string_view first(in_buffer_.data(), *got);

  entry.offset = static_cast<std::uint32_t>(offset_);
  ZipAddResult result = ZipAddResult::kAdded;
  // An empty file is stored with no descriptor, because its zero CRC and sizes in the local header
  // are already right.
  if (first.empty()) {
    entry.method = kStored;
    if (!WriteLocalHeader(entry)) return ZipAddResult::kSinkFailed;
  } else {
    entry.method = kDeflated;
    entry.flags |= kFlagDescriptor;
    if (!WriteLocalHeader(entry)) return ZipAddResult::kSinkFailed;
    result = StreamDeflated(entry, input, max_size, first);
    if (result == ZipAddResult::kSinkFailed) return result;
  }
  directory_size_ += central;
  entries_.push_back(std::move(entry));
  return result;
}

ZipAddResult ZipWriter::StreamDeflated(Entry& entry, platform::InputFile& input, std::uint64_t max_size,
                                       std::string_view first_chunk) {
  // Reset reuses the stream set up in the constructor; a failure here fails the whole writer even
  // though the local header is already out.
  if (!deflater_->Reset()) {
    failed_ = true;
    return ZipAddResult::kSinkFailed;
  }
  std::uint64_t compressed = 0;
  auto emit = [&](std::string_view bytes) {
    compressed += bytes.size();
    return Emit(bytes);
  };
  // crc and total cover the uncompressed bytes and compressed counts the bytes emitted; all three
  // go into the descriptor and the central header.
  std::uint32_t crc = crc32(0L, Z_NULL, 0);
  std::uint64_t total = 0;
  auto consume = [&](std::string_view piece) {
    crc = static_cast<std::uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(piece.data()),
                                           static_cast<uInt>(piece.size())));
    total += piece.size();
    return deflater_->Run(piece, false, out_buffer_, emit);
  };

  ZipAddResult result = ZipAddResult::kAdded;
  bool ok = consume(first_chunk);
  while (ok && total < max_size) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, max_size - total));
    auto got = input.Read(in_buffer_.data(), want);
    if (!got) {
      // The stream is still finished below, so the entry holds exactly the bytes consumed so far,
      // with a matching CRC.
      result = ZipAddResult::kReadCut;
      break;
    }
    if (*got == 0) break;  // the file shrank since it was listed
    ok = consume(std::string_view(in_buffer_.data(), *got));
  }
  if (!ok || !deflater_->Run({}, true, out_buffer_, emit)) {
    failed_ = true;
    return ZipAddResult::kSinkFailed;
  }

  entry.crc = crc;
  // These casts cannot truncate: Fits reserved DeflateBound(max_size), and max_size is below
  // kMaxArchiveSize.
  entry.compressed = static_cast<std::uint32_t>(compressed);
  entry.size = static_cast<std::uint32_t>(total);
  std::string descriptor;
  Put32(descriptor, kDescriptorSignature);
  Put32(descriptor, entry.crc);
  Put32(descriptor, entry.compressed);
  Put32(descriptor, entry.size);
  if (!Emit(descriptor)) return ZipAddResult::kSinkFailed;
  return result;
}

bool ZipWriter::Finish() {
  if (failed_) return false;
  // Headers collect in block and go to the sink once block reaches kChunkSize, which keeps memory
  // bounded for many entries.
  const std::uint64_t directory_offset = offset_;
  std::string block;
  for (const Entry& e : entries_) {
    Put32(block, kCentralHeaderSignature);
    Put16(block, kMadeBy);
    Put16(block, kVersion);
    Put16(block, e.flags);
    Put16(block, e.method);
    Put16(block, e.time);
    Put16(block, e.date);
    Put32(block, e.crc);
    Put32(block, e.compressed);
    Put32(block, e.size);
    Put16(block, static_cast<std::uint32_t>(e.name.size()));
    Put16(block, 0);  // extra field
    Put16(block, 0);  // comment
    Put16(block, 0);  // disk
    Put16(block, 0);  // internal attributes
    Put32(block, e.attributes);
    Put32(block, e.offset);
    block += e.name;
    if (block.size() >= kChunkSize) {
      if (!Emit(block)) return false;
      block.clear();
    }
  }
  const auto count = static_cast<std::uint32_t>(entries_.size());
  // The directory bytes already emitted plus those still pending in block, measured before the end
  // record is appended to block.
  const std::uint64_t directory_size = offset_ + block.size() - directory_offset;
  Put32(block, kEndSignature);
  Put16(block, 0);
  Put16(block, 0);
  Put16(block, count);
  Put16(block, count);
  Put32(block, static_cast<std::uint32_t>(directory_size));
  Put32(block, static_cast<std::uint32_t>(directory_offset));
  Put16(block, 0);
  return Emit(block);
}

}  // namespace morvalen::protocol
