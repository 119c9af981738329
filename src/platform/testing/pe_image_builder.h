#pragma once
// Builds a minimal Windows executable image (PE32 or PE32+) whose only
// section holds a version resource, and names the offsets of its fields so
// that tests can damage them one at a time.
#include <cstdint>
#include <string>

namespace morvalen::platform::testing {

struct PeImageLayout {
  static constexpr std::uint32_t kPeHeader = 0x40;        // "PE\0\0"; e_lfanew points here
  static constexpr std::uint32_t kCoff = kPeHeader + 4;
  static constexpr std::uint32_t kOptional = kCoff + 20;
  static constexpr std::uint32_t kSectionRva = 0x1000;
  static constexpr std::uint32_t kRawData = 0x200;        // file offset of the resource section
  static constexpr std::uint32_t kDataEntry = kRawData + 0x48;
  static constexpr std::uint32_t kVersionInfo = kRawData + 0x58;
  static constexpr std::uint32_t kFixedInfo = kVersionInfo + 40;
  static constexpr std::uint32_t kVersionInfoSize = 40 + 52;
  static constexpr std::uint32_t kImageSize = 0x400;

  bool pe32_plus = true;
  std::uint32_t OptionalSize() const { return pe32_plus ? 240 : 224; }
  // NumberOfRvaAndSizes; the data directories follow it.
  std::uint32_t Directories() const { return kOptional + (pe32_plus ? 108 : 92); }
  std::uint32_t ResourceDirectory() const { return Directories() + 4 + 2 * 8; }
  std::uint32_t SectionTable() const { return kOptional + OptionalSize(); }
};

inline void PutU16(std::string& image, std::uint32_t at, std::uint32_t value) {
  image[at] = static_cast<char>(value & 0xFF);
  image[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}
inline void PutU32(std::string& image, std::uint32_t at, std::uint32_t value) {
  PutU16(image, at, value & 0xFFFF);
  PutU16(image, at + 2, value >> 16);
}

// version_ms / version_ls: the file version's most and least significant words.
inline std::string BuildPeImage(std::uint32_t version_ms, std::uint32_t version_ls, bool pe32_plus = true) {
  using L = PeImageLayout;
  const L layout{pe32_plus};
  std::string image(L::kImageSize, '\0');
  PutU16(image, 0, 0x5A4D);
  PutU32(image, 0x3C, L::kPeHeader);
  PutU32(image, L::kPeHeader, 0x00004550);
  PutU16(image, L::kCoff, 0x8664);
  PutU16(image, L::kCoff + 2, 1);
  PutU16(image, L::kCoff + 16, layout.OptionalSize());
  PutU16(image, L::kOptional, pe32_plus ? 0x20B : 0x10B);
  PutU32(image, layout.Directories(), 16);
  const std::uint32_t resource_size = 0x58 + L::kVersionInfoSize;
  PutU32(image, layout.ResourceDirectory(), L::kSectionRva);
  PutU32(image, layout.ResourceDirectory() + 4, resource_size);
  const std::uint32_t section = layout.SectionTable();
  image.replace(section, 5, ".rsrc");
  PutU32(image, section + 8, resource_size);
  PutU32(image, section + 12, L::kSectionRva);
  PutU32(image, section + 16, 0x200);
  PutU32(image, section + 20, L::kRawData);
  // type 16 -> name 1 -> language 0x0409 -> data entry
  const std::uint32_t r = L::kRawData;
  PutU16(image, r + 14, 1);
  PutU32(image, r + 16, 16);
  PutU32(image, r + 20, 0x80000000u | 0x18);
  PutU16(image, r + 0x18 + 14, 1);
  PutU32(image, r + 0x18 + 16, 1);
  PutU32(image, r + 0x18 + 20, 0x80000000u | 0x30);
  PutU16(image, r + 0x30 + 14, 1);
  PutU32(image, r + 0x30 + 16, 0x0409);
  PutU32(image, r + 0x30 + 20, 0x48);
  PutU32(image, L::kDataEntry, L::kSectionRva + 0x58);
  PutU32(image, L::kDataEntry + 4, L::kVersionInfoSize);
  PutU16(image, L::kVersionInfo, L::kVersionInfoSize);
  PutU16(image, L::kVersionInfo + 2, 52);
  const std::string key = "VS_VERSION_INFO";
  for (size_t i = 0; i < key.size(); ++i) PutU16(image, L::kVersionInfo + 6 + 2 * static_cast<std::uint32_t>(i), key[i]);
  PutU32(image, L::kFixedInfo, 0xFEEF04BD);
  PutU32(image, L::kFixedInfo + 4, 0x00010000);
  PutU32(image, L::kFixedInfo + 8, version_ms);
  PutU32(image, L::kFixedInfo + 12, version_ls);
  PutU32(image, L::kFixedInfo + 16, 0x00090009);  // product version, never the one read
  PutU32(image, L::kFixedInfo + 20, 0x00090009);
  return image;
}

}  // namespace morvalen::platform::testing
