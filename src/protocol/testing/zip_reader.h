/*
 * Reads a whole archive held in memory and returns its entries in central-directory order, each
 * with its name, flags, method, external attributes and uncompressed data. Reading stops at the
 * first fault: `error` then holds a message naming the header index or the entry, and `entries`
 * keeps only the entries read before it. Every multi-byte field is read little-endian through the
 * two local lambdas. `Find` is a linear search over `entries` that returns the first entry with
 * exactly that name, or null.
 */
#pragma once
// A small, strict ZIP reader for tests: walks the central directory from the
// end record, checks each local header against it, inflates the data and
// checks sizes and CRC-32. Any mismatch is reported in `error`.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvalen::protocol::testing {

struct ZipEntryRead {
  std::string name;  // as stored
  std::uint16_t flags = 0, method = 0;
  std::uint32_t attributes = 0;
  std::string data;
};

struct ZipRead {
  std::vector<ZipEntryRead> entries;
  std::string error;  // empty when the archive is sound

  const ZipEntryRead* Find(std::string_view name) const {
    for (const auto& e : entries) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }
};

inline ZipRead ReadZip(std::string_view zip) {
  ZipRead out;
  // Little-endian: the byte at `at` is the low byte, so the bytes 0x50 0x4b give 0x4b50; u32 joins
  // two such halves the same way.
  auto u16 = [&](std::size_t at) -> std::uint32_t {
    return static_cast<unsigned char>(zip[at]) | (static_cast<unsigned char>(zip[at + 1]) << 8);
  };
  auto u32 = [&](std::size_t at) -> std::uint32_t { return u16(at) | (u16(at + 2) << 16); };
  // The end record is taken to be the last 22 bytes, which holds only when the archive has no
  // trailing comment.
  if (zip.size() < 22 || u32(zip.size() - 22) != 0x06054b50) {
    out.error = "no end record at the end";
    return out;
  }
  const std::size_t end = zip.size() - 22;
  // Total entry count (offset 10) and the directory's start offset (offset 16); its size is at
  // offset 12.
  std::uint32_t count = u16(end + 10);
  std::size_t at = u32(end + 16);
  // The directory must end exactly where the end record starts, so no bytes may lie between them.
  if (at + u32(end + 12) != end) {
    out.error = "central directory does not end at the end record";
    return out;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each central header has 46 fixed bytes before its name, extra field and comment.
    if (at + 46 > end || u32(at) != 0x02014b50) {
      out.error = "bad central header " + std::to_string(i);
      return out;
    }
    ZipEntryRead entry;
    entry.flags = static_cast<std::uint16_t>(u16(at + 8));
    entry.method = static_cast<std::uint16_t>(u16(at + 10));
    std::uint32_t crc = u32(at + 16), compressed = u32(at + 20), size = u32(at + 24);
    std::size_t name_len = u16(at + 28), extra_len = u16(at + 30), comment_len = u16(at + 32);
    entry.attributes = u32(at + 38);
    std::size_t local = u32(at + 42);
    entry.name = std::string(zip.substr(at + 46, name_len));
    // Moves past the variable parts, which puts `at` on the next central header.
    at += 46 + name_len + extra_len + comment_len;

    // The 30-byte local header must carry the same flags, method and name, byte for byte, as the
    // directory.
    if (local + 30 > zip.size() || u32(local) != 0x04034b50 || u16(local + 6) != entry.flags ||
        u16(local + 8) != entry.method || zip.substr(local + 30, u16(local + 26)) != entry.name) {
      out.error = "local header does not match the directory: " + entry.name;
      return out;
    }
    // The local extra length is read from the local header, because it may differ from the central
    // one.
    std::size_t data_at = local + 30 + u16(local + 26) + u16(local + 28);
    if (data_at + compressed > zip.size()) {
      out.error = "data beyond the archive: " + entry.name;
      return out;
    }
    std::string_view packed = zip.substr(data_at, compressed);
    if (entry.method == 0) {
      entry.data = std::string(packed);
    } else if (entry.method == 8) {
      z_stream zs{};
      // A window of -15 selects raw deflate with no zlib header or trailer, which is how ZIP
      // stores it.
      inflateInit2(&zs, -15);
      // The output is sized from the directory's uncompressed size and inflated in one Z_FINISH
      // call; `whole` fails both when the stream ends early and when it overruns the buffer.
      entry.data.resize(size);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
      zs.avail_in = static_cast<uInt>(packed.size());
      zs.next_out = reinterpret_cast<Bytef*>(entry.data.data());
      zs.avail_out = static_cast<uInt>(entry.data.size());
      int rc = inflate(&zs, Z_FINISH);
      bool whole = rc == Z_STREAM_END && zs.avail_in == 0 && zs.avail_out == 0;
      inflateEnd(&zs);
      if (!whole) {
        out.error = "deflate data does not match its sizes: " + entry.name;
        return out;
      }
    } else {
      out.error = "unknown method: " + entry.name;
      return out;
    }
    // For stored entries this is the only size check; CRC-32 starts from 0.
    if (entry.data.size() != size ||
        crc32(0L, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())) != crc) {
      out.error = "size or CRC mismatch: " + entry.name;
      return out;
    }
    // With flag bit 3 set, a signed 16-byte data descriptor must follow the data and repeat the
    // CRC and both 32-bit sizes.
    if (entry.flags & 0x0008) {
      std::size_t d = data_at + compressed;
      if (d + 16 > zip.size() || u32(d) != 0x08074b50 || u32(d + 4) != crc || u32(d + 8) != compressed ||
          u32(d + 12) != size) {
        out.error = "data descriptor does not match: " + entry.name;
        return out;
      }
    }
    out.entries.push_back(std::move(entry));
  }
  return out;
}

}  // namespace morvalen::protocol::testing
