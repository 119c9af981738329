/*
 * Tests the gzip calls: a round trip of a million bytes with its exact log lines, an empty input,
 * streams from a writer with other settings or several members, damaged streams that must report
 * failure and keep only what decoded before the damage, the output limit set by an announced size,
 * and the piece-by-piece DeCompressStream matched against the whole-stream call. The helpers build
 * the inputs, and Decompressed also checks the output position and that success goes with a final
 * "L5" line.
 */
#include "protocol/stream_compression.h"

#include "protocol/decompress_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "protocol/testing/recording_log.h"

namespace morvalen::protocol {
namespace {

using testing::RecordingLog;

// Text-like bytes that compress, with some noise.
std::string SampleData(std::size_t size) {
  // The fixed seed makes every run produce the same bytes, so sizes and failures reproduce.
  std::mt19937 random(7);
  const char* words[] = {"Morvalen ", "update ", "C:\\Morvalen\\", "\r\n", "1.0.0.7 ", "vardo2.exe "};
  std::string data;
  while (data.size() < size) {
    data += words[random() % 6];
    // About one word in eight is followed by a random byte, so the data is not pure text yet still
    // compresses well.
    if (random() % 8 == 0) data += static_cast<char>(random() & 0xff);
  }
  // The loop can overshoot by one word plus a byte; resize trims to exactly `size`.
  data.resize(size);
  return data;
}

// A gzip stream written by another writer: its own level, a file name in
// the header.
std::string ForeignGzip(const std::string& data, const char* name) {
  z_stream zs{};
  // Level 9, memory level 9 and Z_FILTERED differ from the compressor's level 1, memory level 8
  // and default strategy; window bits 31 still select the gzip wrapper.
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, 31, 9, Z_FILTERED), Z_OK);
  gz_header header{};
  header.name = reinterpret_cast<Bytef*>(const_cast<char*>(name));
  header.os = 3;
  deflateSetHeader(&zs, &header);
  // Room of deflateBound plus slack lets a single Z_FINISH call end the stream, which the next
  // check expects.
  std::string out(deflateBound(&zs, data.size()) + 64, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  // total_out is the number of bytes written, so the string keeps only the stream.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

MemoryStream Compressed(const std::string& data) {
  RecordingLog log;
  MemoryStream in{data, 0};
  MemoryStream out;
  // The log is discarded; only the compressed bytes matter to the callers.
  IdCompressStream(log, 0, "f", in, out, static_cast<std::int64_t>(data.size()));
  return out;
}

// The stream with one byte of its trailer's CRC-32 changed.
std::string WithCheckValueChanged(std::string gzip) {
  // The last 8 bytes are the CRC-32 then the length, so size - 6 is the third CRC byte; the length
  // stays right and XOR with 0x55 always changes the byte.
  gzip[gzip.size() - 6] ^= 0x55;
  return gzip;
}

// The output; `ok` says whether the call reported success, which must be
// exactly when it logged no error.
std::string Decompressed(RecordingLog& log, std::string gzip, std::uint64_t announced = kNoAnnouncedSize,
                         bool* ok = nullptr) {
  MemoryStream in{std::move(gzip), 0};
  MemoryStream out;
  // Size passed here is the compressed size.
  const bool succeeded = IdDeCompressStream(log, 1, "f", in, out, static_cast<std::int64_t>(in.Size()), announced);
  EXPECT_EQ(out.position, 0u);
  // An empty log counts as failure, since success requires a final "L5" line.
  EXPECT_EQ(succeeded, !log.lines.empty() && log.lines.back().type == "L5");
  if (ok) *ok = succeeded;
  return out.data;
}

TEST(StreamCompressionTest, MillionBytesRoundTripWithTheirLogLines) {
  const std::string data = SampleData(1000000);
  RecordingLog log;
  // Position 123 checks that compression reads from 0 whatever the position.
  MemoryStream in{data, 123};
  MemoryStream out;
  IdCompressStream(log, 0, "C:\\Morvalen\\Log\\a.log", in, out, 1000000);

  ASSERT_GT(out.Size(), 18u);
  EXPECT_EQ(out.position, 0u);
  EXPECT_EQ(out.data.substr(0, 3), "\x1f\x8b\x08") << "gzip header, deflate";
  // Byte 8 of a gzip header is the extra-flags byte; 4 there means the fastest level was used.
  EXPECT_EQ(out.data[8], '\x04') << "header marks the fastest level";
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].type, "L5");
  EXPECT_EQ(log.lines[0].func, "dCompress.IdCompressStream");
  EXPECT_EQ(log.lines[0].result, "1");
  // The expected text rebuilds the grouping by hand: 312045 bytes gives "312" + "," + "045". This
  // form holds for outputs of 1,000 to 999,999 bytes.
  EXPECT_EQ(log.lines[0].msg, "Compress File= C:\\Morvalen\\Log\\a.log, Size= 1,000,000 Bytes -> " +
                                  std::to_string(out.Size() / 1000) + "," +
                                  std::string(3 - std::to_string(out.Size() % 1000).size(), '0') +
                                  std::to_string(out.Size() % 1000) + " Bytes");

  RecordingLog back_log;
  EXPECT_EQ(Decompressed(back_log, out.data), data);
  ASSERT_EQ(back_log.lines.size(), 1u);
  EXPECT_EQ(back_log.lines[0].type, "L5");
  EXPECT_EQ(back_log.lines[0].handle, 1);
  EXPECT_EQ(back_log.lines[0].func, "dCompress.IdDeCompressStream");
  // The size after the arrow is the decompressed size.
  EXPECT_NE(back_log.lines[0].msg.find("-> 1,000,000 Bytes"), std::string::npos) << back_log.lines[0].msg;
}

TEST(StreamCompressionTest, EmptyInputIsAValidGzipStream) {
  // Even an empty input yields a gzip header and trailer.
  MemoryStream gzip = Compressed("");
  EXPECT_EQ(gzip.data.substr(0, 2), "\x1f\x8b");
  RecordingLog log;
  EXPECT_EQ(Decompressed(log, gzip.data), "");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].type, "L5");
}

TEST(StreamCompressionTest, AnyGzipStreamDecompresses) {
  const std::string first = SampleData(70000);
  const std::string second = "second member\r\n";
  RecordingLog log;
  EXPECT_EQ(Decompressed(log, ForeignGzip(first, "a.txt")), first);
  // Two concatenated members decode to the two texts joined.
  EXPECT_EQ(Decompressed(log, ForeignGzip(first, "a.txt") + ForeignGzip(second, "b.txt")), first + second)
      << "members written one after the other form one file";
  for (const auto& line : log.lines) EXPECT_EQ(line.type, "L5") << line.msg;
}

TEST(StreamCompressionTest, DamagedStreamsLogAndYieldWhatWasDecoded) {
  const std::string data = SampleData(300000);
  const std::string gzip = Compressed(data).data;
  const std::string bad_crc = WithCheckValueChanged(gzip);
  // The bounds per case: "not gzip" and "empty" decode nothing, the halved stream some but not all
  // bytes, the changed CRC every byte yet still fails.
  struct Case {
    const char* name;
    std::string stream;
    std::size_t min_size, max_size;  // of the part decoded before the damage
  } cases[] = {
      {"not gzip", "PK\x03\x04 this is a zip file", 0, 0},
      {"empty", "", 0, 0},
      {"cut in half", gzip.substr(0, gzip.size() / 2), 1, data.size() - 1},
      {"wrong check value", bad_crc, data.size(), data.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingLog log;
    bool ok = true;
    std::string out = Decompressed(log, c.stream, kNoAnnouncedSize, &ok);
    EXPECT_FALSE(ok) << "the caller must not use the output as the file";
    EXPECT_GE(out.size(), c.min_size);
    EXPECT_LE(out.size(), c.max_size);
    // The output must be a prefix of the original data.
    EXPECT_EQ(data.compare(0, out.size(), out), 0) << "the output is the part decoded before the damage";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].type, "E1");
    EXPECT_EQ(log.lines[0].result, "-1");
    EXPECT_EQ(log.lines[0].func, "dCompress.IdDeCompressStream");
    // The prefix comes from common::ExceptionText.
    EXPECT_EQ(log.lines[0].msg.rfind("Exception Error - ", 0), 0u) << log.lines[0].msg;
  }
}

TEST(StreamCompressionTest, OutputStopsSoonAfterTheAnnouncedSize) {
  const std::string zeros(64u << 20, '\0');  // 64 MiB that compress to some 300 KB
  const std::string bomb = Compressed(zeros).data;
  // Compressed below 1% of its size, the stream expands more than a hundredfold.
  ASSERT_LT(bomb.size(), zeros.size() / 100);

  RecordingLog log;
  std::string out = Decompressed(log, bomb, 1000);
  // Output stops exactly at the limit: 1000 + 65536 = 66536 bytes.
  EXPECT_EQ(out.size(), 1000 + kDecompressMargin);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].type, "E1");
  // The error message names the announced size.
  EXPECT_NE(log.lines[0].msg.find("1000"), std::string::npos) << log.lines[0].msg;

  RecordingLog exact_log;
  // An announcement equal to the real size passes the limit check.
  EXPECT_EQ(Decompressed(exact_log, Compressed(std::string(5000, 'a')).data, 5000).size(), 5000u);
  EXPECT_EQ(exact_log.lines.at(0).type, "L5") << "a stream that keeps its announcement decompresses";
}

// A sink that hands out room of a fixed size and keeps what it is given.
class SmallRoomSink final : public InflateSink {
 public:
  // Room hands out the same buffer every call; Commit copies its first n bytes.
  explicit SmallRoomSink(std::size_t room) : room_(room, '\0') {}
  std::span<char> Room() override { return room_; }
  void Commit(std::size_t n) override { data.append(room_.data(), n); }
  std::string data;

 private:
  std::string room_;
};

// The stream fed in pieces as they come from the connection, decoded into
// room of any size, gives the bytes, the checks and the log line of the
// whole-stream call.
TEST(StreamCompressionTest, StreamFedInPiecesKeepsTheChecksOfTheWholeStream) {
  const std::string data = SampleData(200000);
  const std::string gzip = Compressed(data).data;
  const std::string bad_crc = WithCheckValueChanged(gzip);
  struct Case {
    const char* name;
    std::string stream;
    std::uint64_t announced;
    bool whole;
    std::size_t output;
  } cases[] = {
      {"intact", gzip, data.size(), true, data.size()},
      {"two members", gzip + gzip, 2 * data.size(), true, 2 * data.size()},
      {"damaged trailer", bad_crc, data.size(), false, data.size()},
      {"cut short", gzip.substr(0, gzip.size() - 3), data.size(), false, data.size()},
      {"far beyond its announcement", gzip, 1000, false, 1000 + kDecompressMargin},
  };
  for (const Case& c : cases) {
    // Piece sizes of 1, 7 and 65536 bytes, and the whole stream at once.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65536}, c.stream.size()}) {
      for (std::size_t room : {std::size_t{1}, std::size_t{300}, std::size_t{1} << 20}) {
        SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece) + ", room " + std::to_string(room));
        SmallRoomSink sink(room);
        DeCompressStream stream(sink, c.announced);
        // substr clamps the last piece, which may be shorter.
        for (std::size_t at = 0; at < c.stream.size(); at += piece)
          stream.Write(std::string_view(c.stream).substr(at, piece));
        RecordingLog log;
        EXPECT_EQ(stream.Finish(log, 1, "f", static_cast<std::int64_t>(c.stream.size())), c.whole);
        EXPECT_EQ(sink.data.size(), c.output);
        // produced() counts the same bytes the sink received.
        EXPECT_EQ(stream.produced(), c.output);
        // Comparing against data + data also covers the two-member case.
        EXPECT_EQ((data + data).compare(0, sink.data.size(), sink.data), 0);
        RecordingLog whole_log;
        // The reference call with the same announcement; its first line must match in type and
        // message.
        Decompressed(whole_log, c.stream, c.announced);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].type, whole_log.lines.at(0).type);
        EXPECT_EQ(log.lines[0].msg, whole_log.lines.at(0).msg);
        if (piece == 1 || room == 1) break;  // enough to show the small steps
      }
    }
  }
}

}  // namespace
}  // namespace morvalen::protocol
