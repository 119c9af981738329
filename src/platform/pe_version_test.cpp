/*
 * Tests the parser on images made by BuildPeImage from the two version dwords. A valid image is
 * damaged one field at a time and cut at every length before the version block ends, and each must
 * give no version. PeFileVersionReader is checked against a sparse 3 GiB file, where it must read
 * only by range and only a few pages, and against a pipe, a folder and a missing path.
 */
#include "platform/pe_version.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/pe_file_version_reader.h"
#include "platform/testing/forwarding_files.h"
#include "platform/testing/pe_image_builder.h"
#include "platform/testing/temp_root.h"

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
  // 0xFFFF0000 gives 65535.0 and 0x0001FFFF gives 1.65535. This image is built with pe32_plus
  // false.
  EXPECT_EQ(VersionText(BuildPeImage(0xFFFF0000, 0x0001FFFF, /*pe32_plus=*/false)), "65535.0.1.65535");
}

TEST(PeVersion, DamagedImagesGiveNoVersion) {
  const PeImageLayout plus{true};
  // Some traces: 0xFFFF sections exceed 96; a target of 0x18 lacks the directory bit; 0x80000000
  // has offset 0, so FirstEntry sees the root again; a value length of 0 is not 52.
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
  // The version block is the last part the parser reads. Every shorter prefix makes some read fail
  // the Has check against the size.
  const size_t needed = PeImageLayout::kVersionInfo + PeImageLayout::kVersionInfoSize;
  for (size_t length = 0; length < needed; ++length)
    ASSERT_EQ(VersionText(std::string_view(image).substr(0, length)), "<none>") << "cut at " << length;
  EXPECT_EQ(VersionText(std::string_view(image).substr(0, needed)), "1.2.3.4");
}

// Counts what is read from the disk.
class ReadCounter final : public testing::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  // The test expects this count to stay at 0.
  std::optional<std::string> ReadFile(std::string_view path) const override {
    ++whole_reads;
    return disk_.ReadFile(path);
  }
  // Adds up the bytes the range reads actually return.
  std::optional<std::string> ReadFileRange(std::string_view path, std::uint64_t offset,
                                           std::size_t length) const override {
    auto bytes = disk_.ReadFileRange(path, offset, length);
    if (bytes) bytes_read += bytes->size();
    return bytes;
  }
  // These counters are mutable because the overrides are const.
  mutable int whole_reads = 0;
  mutable std::uint64_t bytes_read = 0;
};

TEST(PeFileVersionReader, ReadsOnlyTheHeadersAndTheResourceOfALargeFile) {
  testing::TempDrive drive;
  ASSERT_TRUE(drive.files.WriteFile("C:\\big.exe", BuildPeImage(0x00180007, 0x0019002A)));
  // The file grows to 3 GiB without holding data. Since pages are fetched lazily, the limit of 256
  // KiB allows at most four 64 KiB pages.
  std::filesystem::resize_file(drive.files.HostPath("C:\\big.exe"), 3ull << 30);  // sparse
  ReadCounter counter(drive.files);
  PeFileVersionReader reader(counter);
  auto version = reader.Read("C:\\big.exe");
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->ToString(), "24.7.25.42");
  EXPECT_EQ(counter.whole_reads, 0);
  EXPECT_LE(counter.bytes_read, 256u * 1024) << "read far more than the headers";
}

TEST(PeFileVersionReader, RefusesWhatIsNotARegularFile) {
  testing::TempDrive drive;
  // mkfifo makes a named pipe at the host path of the drive.
  ASSERT_EQ(::mkfifo(drive.files.HostPath("C:\\pipe.exe").c_str(), 0600), 0);
  ASSERT_TRUE(drive.files.CreateDirectories("C:\\folder.exe"));
  PeFileVersionReader reader(drive.files);
  for (const char* path : {"C:\\pipe.exe", "C:\\folder.exe", "C:\\missing.exe"})
    EXPECT_FALSE(reader.Read(path).has_value()) << path;  // and it returns: a pipe is never waited on
}

}  // namespace
}  // namespace morvalen::platform
