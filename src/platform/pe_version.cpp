/*
 * Finds the fixed file version in a PE image by following offsets from the DOS header to the
 * version resource. Bytes serves little-endian reads, checking each against the image size and
 * fetching 64 KiB pages through the reader only when first touched. Image walks the headers to the
 * data directory of resources (index 2), loads the section table so RVAs can be mapped to file
 * offsets, and then descends the resource tree: type 16, its first name, that name's first
 * language, the data entry, and finally VS_VERSIONINFO. Every failed read or failed check ends the
 * walk with nullopt. Each ParsePeFileVersion call builds its own Image.
 */
#include "platform/pe_version.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace morvalen::platform {
namespace {

// The resource type identifier of version resources (RT_VERSION).
constexpr std::uint32_t kResourceTypeVersion = 16;
// Signature word that opens VS_FIXEDFILEINFO.
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
// VS_FIXEDFILEINFO is thirteen 32-bit fields, which makes 52 bytes.
constexpr std::uint32_t kFixedInfoSize = 52;
// Also bounds the sections_ array, so ReadSections can never write past it.
constexpr int kMaxSections = 96;  // the loader's own limit

// Little-endian reads that fail instead of reading past the end. The bytes
// come from the reader a page at a time, as the parser reaches them: a large
// file costs only the pages its headers and version resource lie in.
class Bytes {
 public:
  // Only a reference to `read` is kept, so the reader must outlive this object.
  Bytes(std::uint64_t size, const PeImageReader& read) : size_(size), read_(read) {}
  // The check never forms offset + size, so it cannot wrap around. For example, with size_ = 100,
  // offset = 98 and size = 4, it tests 4 <= 2 and fails.
  bool Has(std::uint64_t offset, std::uint64_t size) const {
    return offset <= size_ && size <= size_ - offset;
  }
  // Values are widened to 32 bits so they can be compared directly with 32-bit constants; an
  // out-of-range read gives nullopt.
  std::optional<std::uint32_t> U16(std::uint64_t offset) const { return Read(offset, 2); }
  std::optional<std::uint32_t> U32(std::uint64_t offset) const { return Read(offset, 4); }

 private:
  static constexpr std::uint64_t kPageSize = 64 * 1024;
  // A hostile image can point anywhere; past this many pages it gives no version.
  static constexpr size_t kMaxPages = 256;

  // Bytes are combined from the highest one down. At offset 0, the bytes 4D 5A give 0x5A after i =
  // 1 and 0x5A4D after i = 0.
  std::optional<std::uint32_t> Read(std::uint64_t offset, int size) const {
    if (!Has(offset, static_cast<std::uint64_t>(size))) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
      auto byte = ByteAt(offset + static_cast<std::uint64_t>(i));
      if (!byte) return std::nullopt;
      value = (value << 8) | *byte;
    }
    return value;
  }
  // Has has already passed, so offset < size_; the page therefore starts below size_, and size_ -
  // start cannot underflow.
  std::optional<std::uint32_t> ByteAt(std::uint64_t offset) const {
    const std::uint64_t page = offset / kPageSize;
    auto held = pages_.find(page);
    if (held == pages_.end()) {
      // 256 pages of 64 KiB bound the total read to 16 MiB per image.
      if (pages_.size() >= kMaxPages) return std::nullopt;
      const std::uint64_t start = page * kPageSize;
      // The last page is read short. For a 100000-byte image, page 1 starts at 65536 and asks for
      // 34464 bytes.
      auto bytes = read_(start, static_cast<size_t>(std::min(kPageSize, size_ - start)));
      // A failed read caches nothing, so a later byte on the same page asks the reader again.
      if (!bytes) return std::nullopt;
      held = pages_.emplace(page, std::move(*bytes)).first;
    }
    const std::uint64_t at = offset - page * kPageSize;
    if (at >= held->second.size()) return std::nullopt;  // the file shrank while read
    return static_cast<unsigned char>(held->second[static_cast<size_t>(at)]);
  }

  std::uint64_t size_;
  const PeImageReader& read_;
  // The cache is mutable so that const readers can fill it; it is keyed by page index.
  mutable std::map<std::uint64_t, std::string> pages_;
};

// Taken from a 40-byte section header: VirtualSize at +8, VirtualAddress at +12, SizeOfRawData at
// +16 and PointerToRawData at +20.
struct Section {
  std::uint32_t virtual_address, virtual_size, raw_size, raw_offset;
};

class Image {
 public:
  Image(std::uint64_t size, const PeImageReader& read) : bytes_(size, read) {}

  std::optional<FileVersion> Version() {
    auto resources = ResourceDirectoryOffset();
    if (!resources) return std::nullopt;
    // Offsets inside the resource tree are relative to this root. FirstEntry also uses it to
    // reject a target that leads back to the root.
    resources_ = *resources;
    // type RT_VERSION -> first name -> first language -> data entry
    auto type_dir = FindEntry(resources_, kResourceTypeVersion);
    if (!type_dir || !IsDirectory(*type_dir)) return std::nullopt;
    auto name_dir = FirstEntry(resources_ + Offset(*type_dir));
    if (!name_dir || !IsDirectory(*name_dir)) return std::nullopt;
    // The first entry is taken whatever its name or language.
    auto data_entry = FirstEntry(resources_ + Offset(*name_dir));
    if (!data_entry || IsDirectory(*data_entry)) return std::nullopt;
    return ReadVersionInfo(resources_ + Offset(*data_entry));
  }

 private:
  // The high bit of an entry's target marks a subdirectory, and the low 31 bits give its offset
  // from the resource root; 0x80000018, for example, is a directory at root + 0x18.
  static bool IsDirectory(std::uint32_t entry_value) { return (entry_value & 0x80000000u) != 0; }
  static std::uint32_t Offset(std::uint32_t entry_value) { return entry_value & 0x7FFFFFFFu; }

  // File offset of the resource directory, and the section table on the way.
  std::optional<std::uint64_t> ResourceDirectoryOffset() {
    // A failed read yields an empty optional, which is unequal to the constant, so it is rejected
    // as well.
    if (bytes_.U16(0) != 0x5A4Du) return std::nullopt;  // "MZ"
    // e_lfanew, the file offset of the PE signature.
    auto pe = bytes_.U32(0x3C);
    if (!pe || bytes_.U32(*pe) != 0x00004550u) return std::nullopt;  // "PE\0\0"
    // The 20-byte COFF header follows the 4-byte signature: NumberOfSections is at +2 and
    // SizeOfOptionalHeader at +16.
    const std::uint64_t coff = *pe + 4ull;
    auto section_count = bytes_.U16(coff + 2);
    auto optional_size = bytes_.U16(coff + 16);
    if (!section_count || !optional_size || *section_count > kMaxSections) return std::nullopt;
    const std::uint64_t optional = coff + 20;
    auto magic = bytes_.U16(optional);
    if (!magic) return std::nullopt;
    std::uint64_t directories = 0;
    // The offsets differ because PE32+ widens ImageBase and the stack and heap sizes to 64 bits,
    // which moves NumberOfRvaAndSizes from +92 to +108.
    if (*magic == 0x10B) {
      directories = optional + 92;  // PE32: NumberOfRvaAndSizes
    } else if (*magic == 0x20B) {
      directories = optional + 108;  // PE32+
    } else {
      return std::nullopt;
    }
    auto directory_count = bytes_.U32(directories);
    // At least three directories are needed for the resource directory (index 2) to exist.
    if (!directory_count || *directory_count < 3) return std::nullopt;
    // The count plus three 8-byte directories must lie within the declared optional header.
    if (directories + 4 + 3 * 8 > optional + *optional_size) return std::nullopt;
    auto resource_rva = bytes_.U32(directories + 4 + 2 * 8);
    if (!resource_rva || *resource_rva == 0) return std::nullopt;
    // The section table starts immediately after the optional header, whose length comes from
    // SizeOfOptionalHeader.
    if (!ReadSections(optional + *optional_size, *section_count)) return std::nullopt;
    // The 16-byte root directory header must map into section data.
    return RvaToOffset(*resource_rva, 16);
  }

  // Any unreadable field fails the whole table. The count was already capped at kMaxSections, so
  // sections_ stays in range.
  bool ReadSections(std::uint64_t table, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint64_t at = table + i * 40ull;
      auto virtual_size = bytes_.U32(at + 8), virtual_address = bytes_.U32(at + 12),
           raw_size = bytes_.U32(at + 16), raw_offset = bytes_.U32(at + 20);
      if (!virtual_size || !virtual_address || !raw_size || !raw_offset) return false;
      sections_[section_count_++] = {*virtual_address, *virtual_size, *raw_size, *raw_offset};
    }
    return true;
  }

  // The file offset of `size` bytes at an RVA, when they lie inside one
  // section's raw data and inside the file.
  std::optional<std::uint64_t> RvaToOffset(std::uint64_t rva, std::uint64_t size) const {
    // The first section whose raw data covers the whole range is used; virtual_size is never
    // consulted.
    for (int i = 0; i < section_count_; ++i) {
      const Section& s = sections_[i];
      if (rva < s.virtual_address) continue;
      const std::uint64_t delta = rva - s.virtual_address;
      // This test cannot overflow. With VirtualAddress 0x1000 and raw_size 0x200, an rva of 0x1100
      // gives delta 0x100: a size of 0x100 fits, while 0x101 does not.
      if (delta >= s.raw_size || size > s.raw_size - delta) continue;
      const std::uint64_t offset = s.raw_offset + delta;
      // A mapping that runs past the file ends the search instead of trying the remaining
      // sections.
      if (!bytes_.Has(offset, size)) return std::nullopt;
      return offset;
    }
    return std::nullopt;
  }

  // Resource directory entries: 16-byte header, then named entries, then
  // entries with numeric identifiers; each entry is (name or id, target).
  std::optional<std::uint32_t> FindEntry(std::uint64_t directory, std::uint32_t id) const {
    // NumberOfNamedEntries is at +12 and NumberOfIdEntries at +14. Every entry, named ones
    // included, has its first dword compared with `id`.
    auto named = bytes_.U16(directory + 12), ids = bytes_.U16(directory + 14);
    if (!named || !ids) return std::nullopt;
    for (std::uint32_t i = 0; i < *named + *ids; ++i) {
      const std::uint64_t entry = directory + 16 + i * 8ull;
      auto name = bytes_.U32(entry);
      if (!name) return std::nullopt;
      // The entry's second dword is returned: its target, which is either a subdirectory or a data
      // entry.
      if (*name == id) return bytes_.U32(entry + 4);
    }
    return std::nullopt;
  }

  std::optional<std::uint32_t> FirstEntry(std::uint64_t directory) const {
    if (directory <= resources_) return std::nullopt;  // a loop back to the root
    auto named = bytes_.U16(directory + 12), ids = bytes_.U16(directory + 14);
    // An empty directory has no first entry.
    if (!named || !ids || *named + *ids == 0) return std::nullopt;
    // The first 8-byte entry sits at +16, and its target at +4 within it.
    return bytes_.U32(directory + 16 + 4);
  }

  // VS_VERSIONINFO: length, value length, type, L"VS_VERSION_INFO", padding to
  // 32 bits, then VS_FIXEDFILEINFO.
  std::optional<FileVersion> ReadVersionInfo(std::uint64_t data_entry) const {
    // IMAGE_RESOURCE_DATA_ENTRY: the RVA of the data at +0 and its size at +4.
    auto rva = bytes_.U32(data_entry), size = bytes_.U32(data_entry + 4);
    if (!rva || !size) return std::nullopt;
    auto block = RvaToOffset(*rva, *size);
    // The key is 15 characters plus a terminator, which is 16 UTF-16 units or 32 bytes. Adding the
    // 6 header bytes gives 38, padded to 40.
    constexpr std::uint64_t kFixedAt = 6 + 32 + 2;  // header, key with its terminator, padding
    // The block must hold at least 40 + 52 = 92 bytes.
    if (!block || *size < kFixedAt + kFixedInfoSize) return std::nullopt;
    auto length = bytes_.U16(*block), value_length = bytes_.U16(*block + 2);
    // wLength must fit inside the data entry's size and must still reach past the fixed
    // information.
    if (!length || *length > *size || *length < kFixedAt + kFixedInfoSize) return std::nullopt;
    // An unread value_length is an empty optional and fails this comparison.
    if (value_length != kFixedInfoSize || !HasVersionKey(*block + 6)) return std::nullopt;
    const std::uint64_t fixed = *block + kFixedAt;
    if (bytes_.U32(fixed) != kFixedInfoSignature) return std::nullopt;
    // dwFileVersionMS is at +8 and dwFileVersionLS at +12; the product version that follows them
    // is never read.
    auto ms = bytes_.U32(fixed + 8), ls = bytes_.U32(fixed + 12);
    if (!ms || !ls) return std::nullopt;
    // For example, ms 0x00180007 and ls 0x0019002A give 24.7.25.42.
    return FileVersion{static_cast<std::uint16_t>(*ms >> 16), static_cast<std::uint16_t>(*ms & 0xFFFF),
                       static_cast<std::uint16_t>(*ls >> 16), static_cast<std::uint16_t>(*ls & 0xFFFF)};
  }

  // The key is compared as UTF-16LE units, one per ASCII letter followed by a zero terminator,
  // which makes 16 reads.
  bool HasVersionKey(std::uint64_t at) const {
    constexpr std::string_view kKey = "VS_VERSION_INFO";
    for (size_t i = 0; i <= kKey.size(); ++i) {
      const std::uint32_t expected = i < kKey.size() ? static_cast<unsigned char>(kKey[i]) : 0u;
      if (bytes_.U16(at + 2 * i) != expected) return false;
    }
    return true;
  }

  Bytes bytes_;
  // This is set by Version before any call to FirstEntry.
  std::uint64_t resources_ = 0;
  Section sections_[kMaxSections] = {};
  int section_count_ = 0;
};

}  // namespace

// A temporary Image is used for exactly one Version call.
std::optional<FileVersion> ParsePeFileVersion(std::uint64_t size, const PeImageReader& read) {
  return Image(size, read).Version();
}

std::optional<FileVersion> ParsePeFileVersion(std::string_view image) {
  // ByteAt only asks for page starts below the size, so substr always receives an offset inside
  // the image and shortens the last page by itself. The bytes behind `image` must outlive the
  // call.
  const PeImageReader in_memory = [image](std::uint64_t offset, size_t length) -> std::optional<std::string> {
    return std::string(image.substr(static_cast<size_t>(offset), length));
  };
  return ParsePeFileVersion(image.size(), in_memory);
}

}  // namespace morvalen::platform
