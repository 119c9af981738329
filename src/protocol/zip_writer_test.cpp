/*
 * Writes archives into an in-memory sink and reads them back with the test ZIP reader, checking
 * names, flags, attributes, methods and contents. MemorySink models a full disk by refusing any
 * write past its capacity. StringInput models a file whose reads fail from a chosen point. Mixed
 * gives deterministic, partly incompressible content.
 */
#include "protocol/zip_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>

#include "platform/text_codec.h"
#include "protocol/testing/zip_reader.h"

namespace morvalen::protocol {
namespace {

using testing::ReadZip;

class MemorySink final : public ZipSink {
 public:
  // With the default capacity every write is accepted; a write that would pass capacity_ is
  // refused whole and appends nothing.
  explicit MemorySink(std::size_t capacity = SIZE_MAX) : capacity_(capacity) {}
  bool Write(std::string_view bytes) override {
    if (data.size() + bytes.size() > capacity_) return false;
    data.append(bytes);
    return true;
  }
  std::string data;

 private:
  std::size_t capacity_;
};

// File content served in reads; a read that would reach past fail_at fails.
class StringInput final : public platform::InputFile {
 public:
  explicit StringInput(std::string data, std::size_t fail_at = SIZE_MAX) : data_(std::move(data)), fail_at_(fail_at) {}
  std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
    std::size_t n = std::min(size, data_.size() - position_);
    // A read fails when it would move past fail_at_, or when it would return nothing at or beyond
    // it; with fail_at_ 0 the first read of any non-empty file fails.
    if (position_ + n > fail_at_ || (n == 0 && position_ >= fail_at_)) return std::nullopt;
    std::copy_n(data_.data() + position_, n, buffer);
    position_ += n;
    return n;
  }

 private:
  std::string data_;
  std::size_t position_ = 0, fail_at_;
};

const platform::LocalDateTime kWhen{2026, 12, 16, 14, 3, 6, 0};

std::string Mixed(std::size_t size) {
  // The fixed seed gives the same bytes on every run; the text lines compress, while the 40 random
  // bytes after each keep parts of the stream near stored size.
  std::mt19937 random(7);
  std::string out;
  while (out.size() < size) {
    out += "2026-12-16 14:03:05 [ L5 ] line " + std::to_string(out.size()) + "\r\n";
    for (int i = 0; i < 40; ++i) out.push_back(static_cast<char>(random()));
  }
  out.resize(size);
  return out;
}

std::string Ansi(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

TEST(ZipWriter, EntriesReadBackWithTheirNamesAndContents) {
  struct Case {
    std::string ansi_name;
    std::string content;  // ignored for folders
    bool folder;
    std::string stored_name;
    bool utf8_flag;
  };
  // big.bin needs four reads (the last of 12345 bytes), 70k.bin fits in one read, and empty.log
  // takes the stored path with no descriptor.
  const std::vector<Case> cases = {
      {"a.txt", "hello\r\n", false, "a.txt", false},
      {"empty.log", "", false, "empty.log", false},
      {Ansi("로그\\업데이트_기록.log"), "korean\r\n", false, "로그/업데이트_기록.log", true},
      {"sub\\deep\\big.bin", Mixed(3 * ZipWriter::kChunkSize + 12345), false, "sub/deep/big.bin", false},
      {"sub\\70k.bin", Mixed(70 * 1024), false, "sub/70k.bin", false},
      {"empty folder", "", true, "empty folder/", false},
      {Ansi("빈 폴더"), "", true, "빈 폴더/", true},
  };
  MemorySink sink;
  ZipWriter writer(sink);
  for (const auto& c : cases) {
    StringInput input(c.content);
    ZipAddResult r = c.folder ? writer.AddDirectory(c.ansi_name, kWhen)
                              : writer.AddFile(c.ansi_name, kWhen, input, c.content.size());
    ASSERT_EQ(r, ZipAddResult::kAdded) << c.stored_name;
  }
  ASSERT_TRUE(writer.Finish());
  // bytes_written counts only what the sink accepted, so it must equal the archive's length.
  EXPECT_EQ(writer.bytes_written(), sink.data.size());

  auto zip = ReadZip(sink.data);
  ASSERT_EQ(zip.error, "");
  ASSERT_EQ(zip.entries.size(), cases.size());
  for (const auto& c : cases) {
    const auto* e = zip.Find(c.stored_name);
    ASSERT_NE(e, nullptr) << c.stored_name;
    EXPECT_EQ(e->data, c.folder ? "" : c.content) << c.stored_name;
    EXPECT_EQ((e->flags & 0x0800) != 0, c.utf8_flag) << c.stored_name;
    EXPECT_EQ(e->attributes, c.folder ? 0x10u : 0x20u) << c.stored_name;
    // Folders have empty content too, so the expected method is stored (0) for them and for
    // empty.log, and deflate (8) for the rest.
    EXPECT_EQ(e->method, c.content.empty() ? 0 : 8) << c.stored_name;
  }
}

TEST(ZipWriter, FileThatCannotBeReadLeavesNoTrace) {
  MemorySink sink;
  ZipWriter writer(sink);
  // fail_at 0 makes the very first read fail, before any header is written.
  StringInput locked("content", 0);
  EXPECT_EQ(writer.AddFile("locked.log", kWhen, locked, 7), ZipAddResult::kUnreadable);
  EXPECT_EQ(writer.bytes_written(), 0u);
  StringInput fine("ok");
  EXPECT_EQ(writer.AddFile("fine.log", kWhen, fine, 2), ZipAddResult::kAdded);
  ASSERT_TRUE(writer.Finish());
  auto zip = ReadZip(sink.data);
  ASSERT_EQ(zip.error, "");
  ASSERT_EQ(zip.entries.size(), 1u);
  EXPECT_EQ(zip.entries[0].name, "fine.log");
}

TEST(ZipWriter, ReadFailurePartWayKeepsWhatWasReadConsistent) {
  std::string content = Mixed(2 * ZipWriter::kChunkSize + 100);
  MemorySink sink;
  ZipWriter writer(sink);
  // The first read of kChunkSize bytes ends exactly at kChunkSize, below fail_at; the second would
  // reach 2 * kChunkSize and fails, so the entry keeps one chunk.
  StringInput input(content, ZipWriter::kChunkSize + 1);
  EXPECT_EQ(writer.AddFile("cut.bin", kWhen, input, content.size()), ZipAddResult::kReadCut);
  ASSERT_TRUE(writer.Finish());
  auto zip = ReadZip(sink.data);
  ASSERT_EQ(zip.error, "");
  EXPECT_EQ(zip.entries.at(0).data, content.substr(0, ZipWriter::kChunkSize));
}

TEST(ZipWriter, FileTakesWhatItHeldWhenListed) {
  const std::vector<std::pair<std::size_t, std::size_t>> cases = {
      {1000, 600},  // grew since it was listed: the bytes appended later stay out
      {600, 1000},  // shrank: what is there
  };
  // With 1000 bytes listed as 600, reading stops at max_size; with 600 listed as 1000, the second
  // read returns 0 and ends the entry.
  for (auto [actual, listed] : cases) {
    std::string content = Mixed(actual);
    MemorySink sink;
    ZipWriter writer(sink);
    StringInput input(content);
    ASSERT_EQ(writer.AddFile("log.txt", kWhen, input, listed), ZipAddResult::kAdded);
    ASSERT_TRUE(writer.Finish());
    auto zip = ReadZip(sink.data);
    ASSERT_EQ(zip.error, "");
    EXPECT_EQ(zip.entries.at(0).data, content.substr(0, std::min(actual, listed))) << actual << "/" << listed;
  }
}

TEST(ZipWriter, RefusesWhatWouldPassTheLimitsOfTheFormat) {
  MemorySink sink;
  ZipWriter writer(sink);
  StringInput never_read("x");
  // 4 GiB is at least kMaxArchiveSize; almost.bin passes that test, but its deflate reserve plus
  // headers overrun the limit, so nothing is read or written.
  EXPECT_EQ(writer.AddFile("huge.bin", kWhen, never_read, std::uint64_t{4} << 30), ZipAddResult::kLimitExceeded);
  EXPECT_EQ(writer.AddFile("almost.bin", kWhen, never_read, ZipWriter::kMaxArchiveSize - 100),
            ZipAddResult::kLimitExceeded);
  EXPECT_EQ(writer.bytes_written(), 0u);

  for (std::size_t i = 0; i < ZipWriter::kMaxEntries; ++i) {
    ASSERT_EQ(writer.AddDirectory("d" + std::to_string(i), kWhen), ZipAddResult::kAdded);
  }
  // The 65,536th entry is refused by the entry count even though byte room remains.
  EXPECT_EQ(writer.AddDirectory("one more", kWhen), ZipAddResult::kLimitExceeded);
  ASSERT_TRUE(writer.Finish());
  auto zip = ReadZip(sink.data);
  ASSERT_EQ(zip.error, "");
  EXPECT_EQ(zip.entries.size(), ZipWriter::kMaxEntries);
}

TEST(ZipWriter, SinkFailureStopsTheArchive) {
  MemorySink sink(100 * 1024);  // full disk after 100 KiB
  ZipWriter writer(sink);
  // Random-looking bytes do not shrink, so the entry cannot fit.
  std::string noise(ZipWriter::kChunkSize, '\0');
  std::mt19937 random(1);
  for (auto& c : noise) c = static_cast<char>(random());
  StringInput big(noise);
  // The deflated output passes 100 KiB, so a sink write fails and the writer is unusable; the next
  // AddFile fails at once and Finish returns false.
  EXPECT_EQ(writer.AddFile("big.bin", kWhen, big, noise.size()), ZipAddResult::kSinkFailed);
  StringInput small("x");
  EXPECT_EQ(writer.AddFile("small.txt", kWhen, small, 1), ZipAddResult::kSinkFailed);
  EXPECT_FALSE(writer.Finish());
}

}  // namespace
}  // namespace morvalen::protocol
