/*
 * Tests GzipDecoder on streams made by IdCompressStream. DecodeInPieces plays the reader of a
 * connection: it offers the compressed bytes in fixed pieces, decodes into a fixed room, and calls
 * Finish only when everything has been offered and no progress is made. The tests check that
 * output is the same for every piece and room size and across two members, that bytes after the
 * last member are ignored, that damage showing only in a trailer is refused wherever the pieces
 * split it, and that a cut or non-gzip stream throws ZlibError.
 */
#include "protocol/gzip_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "protocol/testing/recording_log.h"

namespace morvalen::protocol {
namespace {

// A fixed seed makes the text the same on every run, and eight letters keep it compressible
// without making it uniform.
std::string RandomText(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>('a' + random() % 8);
  return data;
}

// The compressed form includes the gzip header and trailer, so the empty string still gives a
// whole member.
std::string Gzip(const std::string& data) {
  testing::SilentLog log;
  MemoryStream in{data, 0}, out;
  IdCompressStream(log, 0, "", in, out, static_cast<std::int64_t>(data.size()));
  return out.data;
}

// The stream offered in pieces of `piece` bytes, into output room of `room`
// bytes at a time, as a reader of a connection would.
std::string DecodeInPieces(const std::string& gzip, std::size_t piece, std::size_t room) {
  GzipDecoder decoder;
  std::string out, pending, buffer(room, '\0');
  std::size_t offered = 0;
  auto offer = [&] {
    pending += gzip.substr(offered, piece);
    offered = std::min(offered + piece, gzip.size());
  };
  offer();
  // The loop ends only through finished(), or through an exception thrown by Decode or Finish.
  while (!decoder.finished()) {
    const GzipDecoder::Step step = decoder.Decode(pending, buffer.data(), buffer.size());
    out.append(buffer, 0, step.produced);
    pending.erase(0, step.consumed);
    // One more piece is offered only when a step made no progress; once everything is offered,
    // Finish either throws or marks the decoder finished, which ends the loop.
    if (step.consumed == 0 && step.produced == 0) {
      if (offered == gzip.size()) {
        decoder.Finish();
      } else {
        offer();
      }
    }
  }
  return out;
}

TEST(GzipDecoderTest, PiecesOfAnySizeGiveTheSameOutputAsTheWholeStream) {
  const std::string first = RandomText(100000, 1), second = RandomText(3000, 2);
  const std::string two_members = Gzip(first) + Gzip(second);
  // The whole stream as one piece, and a room of 1 MiB, cover the cases where one call does
  // everything.
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, two_members.size()}) {
    for (std::size_t room : {std::size_t{1}, std::size_t{333}, std::size_t{1} << 20}) {
      if (piece == 1 && room == 1) continue;  // slow, and no different from 7 and 1
      EXPECT_EQ(DecodeInPieces(two_members, piece, room), first + second) << piece << " / " << room;
    }
  }
  // "trailing bytes" does not begin with the gzip magic, so the decoder finishes after the first
  // member.
  EXPECT_EQ(DecodeInPieces(Gzip(first) + "trailing bytes", 5, 1000), first) << "bytes after the last member";
  EXPECT_EQ(DecodeInPieces(Gzip(""), 3, 10), "");
}

// Streams that decode in full but were damaged on the way: only the trailer
// tells, wherever the pieces happen to split it.
TEST(GzipDecoderTest, DataThatDoesNotMatchItsTrailerIsRefused) {
  const std::string data = RandomText(50000, 3);
  const std::string gzip = Gzip(data);
  std::string altered = data;
  altered[40957] ^= 0x20;
  // The altered data compresses to the same length, and the original trailer is attached to it, so
  // only the CRC-32 can tell.
  const std::string damaged_body = Gzip(altered).substr(0, Gzip(altered).size() - 8) + gzip.substr(gzip.size() - 8);
  std::string bad_crc = gzip, bad_length = gzip;
  // Counting back from the end, byte 7 is the second CRC-32 byte and byte 4 is the lowest length
  // byte; 50000 is 0xC350, and flipping bit 0 gives 50001.
  bad_crc[gzip.size() - 7] ^= 0x01;
  bad_length[gzip.size() - 4] ^= 0x01;
  const struct {
    const char* name;
    std::string stream;
    const char* says;
  } cases[] = {
      {"body damaged, same length", damaged_body, "CRC-32 "},
      {"CRC-32 changed", bad_crc, "CRC-32 "},
      {"length changed", bad_length, "length 50000, trailer 50001"},
      {"second member damaged", gzip + bad_crc, "CRC-32 "},
  };
  for (const auto& c : cases) {
    // Pieces of three bytes split the trailer across several Decode calls, which RememberConsumed
    // must join again.
    for (std::size_t piece : {std::size_t{3}, c.stream.size()}) {
      try {
        DecodeInPieces(c.stream, piece, 4096);
        ADD_FAILURE() << c.name << ": accepted";
      } catch (const GzipTrailerMismatch& e) {
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
      }
    }
  }
}

TEST(GzipDecoderTest, StreamThatStopsShortIsRefused) {
  const std::string gzip = Gzip(RandomText(20000, 4));
  // Cut 0 leaves nothing to decode and cut 5 stops inside the header; in every case the decoder is
  // still inside a member when Finish is called.
  for (std::size_t cut : {std::size_t{0}, std::size_t{5}, gzip.size() / 2, gzip.size() - 3}) {
    EXPECT_THROW(DecodeInPieces(gzip.substr(0, cut), 64, 4096), ZlibError) << cut;
  }
  EXPECT_THROW(DecodeInPieces("PK\x03\x04 not gzip", 64, 4096), ZlibError);
}

}  // namespace
}  // namespace morvalen::protocol
