#include "platform/pe_version.h"

#include <gtest/gtest.h>

#include "platform/testing/pe_image_builder.h"

namespace morvalen::platform {
namespace {

using testing::BuildPeImage;
using testing::PeImageLayout;
using testing::PutU16;
using testing::PutU32;

std::string VersionText(std::string_view image) {
  auto version = ParsePeFileVersion(image);
  return version ? version->ToString() : "<none>";
}

TEST(PeVersion, ReadsTheFileVersionWordsInOrder) {
  // High word before low word, most significant double word first; the
  // product version (9.9.9.9) is never taken.
  EXPECT_EQ(VersionText(BuildPeImage(0x00180007, 0x0019002A)), "24.7.25.42");
  EXPECT_EQ(VersionText(BuildPeImage(0xFFFF0000, 0x0001FFFF, /*pe32_plus=*/false)), "65535.0.1.65535");
}

TEST(PeVersion, DamagedImagesGiveNoVersion) {
  const PeImageLayout plus{true};
  struct Case {
    const char* fault;
    std::uint32_t at;
    int width;  // bytes written: 2 or 4
    std::uint32_t value;
  } cases[] = {
      {"not MZ", 0, 2, 0x4D5A},
      {"e_lfanew past the end", 0x3C, 4, 0xFFFFFFF0},
      {"no PE signature", PeImageLayout::kPeHeader, 4, 0x00004551},
      {"unknown optional header", PeImageLayout::kOptional, 2, 0x0107},
      {"too few data directories", plus.Directories(), 4, 2},
      {"no resource directory", plus.ResourceDirectory(), 4, 0},
      {"resource RVA outside every section", plus.ResourceDirectory(), 4, 0x7FFFFFF0},
      {"section raw data past the end", plus.SectionTable() + 20, 4, 0xFFFFFF00},
      {"section count beyond the loader's limit", PeImageLayout::kCoff + 2, 2, 0xFFFF},
      {"type directory points past the end", PeImageLayout::kRawData + 20, 4, 0xFFFFFFFF},
      {"no version type", PeImageLayout::kRawData + 16, 4, 3},
      {"version entry is data, not a directory", PeImageLayout::kRawData + 20, 4, 0x18},
      {"name directory loops to the root", PeImageLayout::kRawData + 0x18 + 20, 4, 0x80000000},
      {"data RVA outside the section", PeImageLayout::kDataEntry, 4, 0x0FFF},
      {"data size past the section", PeImageLayout::kDataEntry + 4, 4, 0x7FFFFFFF},
      {"block length beyond its data", PeImageLayout::kVersionInfo, 2, 0xFFFF},
      {"no fixed information", PeImageLayout::kVersionInfo + 2, 2, 0},
      {"wrong key", PeImageLayout::kVersionInfo + 6, 2, 'X'},
      {"wrong fixed signature", PeImageLayout::kFixedInfo, 4, 0xFEEF04BC},
  };
  for (const Case& c : cases) {
    std::string image = BuildPeImage(0x00010002, 0x00030004);
    ASSERT_EQ(VersionText(image), "1.2.3.4");
    if (c.width == 2) {
      PutU16(image, c.at, c.value);
    } else {
      PutU32(image, c.at, c.value);
    }
    EXPECT_EQ(VersionText(image), "<none>") << c.fault;
  }
}

TEST(PeVersion, EveryTruncationGivesNoVersion) {
  const std::string image = BuildPeImage(0x00010002, 0x00030004);
  const size_t needed = PeImageLayout::kVersionInfo + PeImageLayout::kVersionInfoSize;
  for (size_t length = 0; length < needed; ++length)
    ASSERT_EQ(VersionText(std::string_view(image).substr(0, length)), "<none>") << "cut at " << length;
  EXPECT_EQ(VersionText(std::string_view(image).substr(0, needed)), "1.2.3.4");
}

}  // namespace
}  // namespace morvalen::platform
