/*
 * Decodes a gzip stream incrementally with zlib's inflate, keeping each member's CRC-32 and length
 * itself and checking them against the last eight input bytes consumed when zlib reports the
 * member's end. State holds the z_stream and a three-phase machine: kMember while inflating,
 * kBetweenMembers once a trailer has matched, and kFinished once the bytes that follow are not
 * another member or Finish was called. Decode runs those phases in a loop until input or room runs
 * out, and Finish throws when the input stopped inside a member. GzipTrailer reads the eight
 * trailer bytes and throws GzipTrailerMismatch when the data differs from them.
 */
#include "protocol/gzip_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace morvalen::protocol {
namespace {

// zlib reads 31 as 15 window bits plus 16, and the 16 makes inflate expect a gzip header and
// trailer rather than a zlib wrapper.
constexpr int kGzipWindowBits = 31;  // 32 KB window, gzip header and trailer
// A gzip trailer is the CRC-32 followed by the length, four bytes each.
constexpr std::size_t kTrailerSize = 8;
// Pieces handed to zlib fit its 32-bit counters.
constexpr std::size_t kMaxPiece = std::numeric_limits<uInt>::max();

// Builds the digits from right to left, taking the low four bits and then shifting; 0x1A gives
// "0000001A", always eight upper-case characters.
std::string Hex8(std::uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return text;
}

// Checks for the two gzip magic bytes; input shorter than two bytes is never taken as a member.
bool StartsMember(std::string_view input) {
  return input.size() >= 2 && static_cast<unsigned char>(input[0]) == 0x1f &&
         static_cast<unsigned char>(input[1]) == 0x8b;
}

}  // namespace

// The bytes are read little-endian: 01 00 00 00 gives 1, and 00 01 00 00 gives 256.
GzipTrailer GzipTrailer::Read(const unsigned char bytes[8]) {
  auto word = [&](int at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
  };
  return {word(0), word(4)};
}

// The length is compared after truncation to 32 bits, so 4294967297 decoded bytes match a trailer
// length of 1. The message still shows the full 64-bit count.
void GzipTrailer::Check(std::uint32_t data_crc, std::uint64_t data_length) const {
  const bool crc_ok = data_crc == crc;
  const bool length_ok = static_cast<std::uint32_t>(data_length) == length;
  if (crc_ok && length_ok) return;
  throw GzipTrailerMismatch("gzip trailer does not match the data: CRC-32 " + Hex8(data_crc) + ", trailer " +
                            Hex8(crc) + "; length " + std::to_string(data_length) + ", trailer " +
                            std::to_string(length));
}

// Shared by every Decode call of one decoder. Fields marked per member are reset by StartMember,
// and total is never reset.
struct GzipDecoder::State {
  enum class Phase { kMember, kBetweenMembers, kFinished };

  z_stream zs{};
  // Set only after inflateInit2 succeeded, so the destructor never calls inflateEnd on a stream
  // that was never initialised.
  bool started = false;
  Phase phase = Phase::kMember;
  // The member's data so far, for its trailer.
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t length = 0;
  std::uint64_t total = 0;  // of all members
  // The last input bytes consumed: where a member ends, its trailer.
  unsigned char tail[kTrailerSize] = {};
  // The number of valid bytes in tail, from 0 to 8, counted from the start of the current member.
  std::size_t tail_size = 0;

  ~State() {
    if (started) inflateEnd(&zs);
  }

  // Runs once from the constructor and again after each inflateReset, so the CRC, the length and
  // the tail always describe only the current member.
  void StartMember() {
    // The trailer is checked below rather than by zlib, so that a decoder fed
    // in pieces checks it the same way.
    inflateValidate(&zs, 0);
    crc = crc32(0L, Z_NULL, 0);
    length = 0;
    tail_size = 0;
    phase = Phase::kMember;
  }

  // Keeps the last eight consumed bytes across calls, because a trailer can be split between
  // pieces. Example: 6 bytes held and 3 new ones gives keep = min(6, 5) = 5; the oldest byte is
  // dropped and 5 + 3 = 8 bytes remain.
  void RememberConsumed(const char* bytes, std::size_t count) {
    if (count >= kTrailerSize) {
      std::memcpy(tail, bytes + count - kTrailerSize, kTrailerSize);
      tail_size = kTrailerSize;
      return;
    }
    const std::size_t keep = std::min(tail_size, kTrailerSize - count);
    std::memmove(tail, tail + tail_size - keep, keep);
    std::memcpy(tail + keep, bytes, count);
    tail_size = keep + count;
  }

  // Fewer than eight bytes consumed since the member began cannot hold a trailer, so this throws a
  // plain ZlibError rather than a mismatch.
  void EndMember() {
    if (tail_size < kTrailerSize) throw ZlibError("gzip member without its trailer");
    GzipTrailer::Read(tail).Check(static_cast<std::uint32_t>(crc), length);
    phase = Phase::kBetweenMembers;
  }
};

// Initialisation happens before started is set and before StartMember, so a failed inflateInit2
// throws with nothing for the destructor to end.
GzipDecoder::GzipDecoder() : state_(std::make_unique<State>()) {
  const int rc = inflateInit2(&state_->zs, kGzipWindowBits);
  if (rc != Z_OK) throw ZlibError("inflateInit2 failed (" + std::to_string(rc) + ")");
  state_->started = true;
  state_->StartMember();
}

GzipDecoder::~GzipDecoder() = default;

std::uint64_t GzipDecoder::total_produced() const { return state_->total; }

bool GzipDecoder::finished() const { return state_->phase == State::Phase::kFinished; }

// One step adds up several inflate calls and member changes; the loop returns only when input or
// room runs out, or when no progress is possible.
GzipDecoder::Step GzipDecoder::Decode(std::string_view input, char* out, std::size_t room) {
  State& s = *state_;
  Step step;
  for (;;) {
    const std::string_view rest = input.substr(step.consumed);
    // Once finished, every byte offered is reported as consumed and ignored, so a caller that
    // drops consumed input always makes progress.
    if (s.phase == State::Phase::kFinished) {
      step.consumed = input.size();
      return step;
    }
    if (s.phase == State::Phase::kBetweenMembers) {
      // Two bytes tell another member from what follows the last one.
      if (rest.size() < 2 && (rest.empty() || static_cast<unsigned char>(rest[0]) == 0x1f)) return step;
      // Bytes that do not start a member end the stream; the next pass through the loop consumes
      // and ignores them.
      if (!StartsMember(rest)) {
        s.phase = State::Phase::kFinished;
        continue;
      }
      // inflateReset reuses the same stream and window allocation for the next member's header.
      inflateReset(&s.zs);
      s.StartMember();
    }
    // This is checked after any member change, so a full room still lets the next member start,
    // but inflate is never called with zero output space.
    if (step.produced == room) return step;

    z_stream& zs = s.zs;
    // Input or room above the uInt maximum is handed over in slices; the next loop pass takes
    // whatever remains.
    const std::size_t in_piece = std::min(rest.size(), kMaxPiece);
    const std::size_t out_piece = std::min(room - step.produced, kMaxPiece);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rest.data()));
    zs.avail_in = static_cast<uInt>(in_piece);
    zs.next_out = reinterpret_cast<Bytef*>(out + step.produced);
    zs.avail_out = static_cast<uInt>(out_piece);
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const std::size_t used = in_piece - zs.avail_in;
    const std::size_t made = out_piece - zs.avail_out;
    // The CRC and the lengths cover exactly the bytes this call wrote, taken from the output
    // buffer itself.
    s.crc = crc32_z(s.crc, reinterpret_cast<const Bytef*>(out + step.produced), made);
    s.length += made;
    s.total += made;
    s.RememberConsumed(rest.data(), used);
    step.consumed += used;
    step.produced += made;

    // At Z_STREAM_END inflate has consumed the trailer, so the tail holds it; EndMember checks it
    // and the loop then looks for another member.
    if (rc == Z_STREAM_END) {
      s.EndMember();
      continue;
    }
    // Z_BUF_ERROR, or Z_OK with nothing used and nothing made, means more input is needed. The
    // step goes back with whatever progress came before.
    if (rc == Z_BUF_ERROR || (rc == Z_OK && used == 0 && made == 0)) return step;
    // Any other code, such as a damaged block or a header error, throws with zlib's own message
    // when it gives one.
    if (rc != Z_OK) {
      throw ZlibError(zs.msg != nullptr ? std::string(zs.msg) : "inflate failed (" + std::to_string(rc) + ")");
    }
  }
}

// Ending between members is accepted, including a lone 0x1f left waiting; that leftover byte is
// ignored.
void GzipDecoder::Finish() {
  if (state_->phase == State::Phase::kMember) throw ZlibError("unexpected end of the compressed data");
  state_->phase = State::Phase::kFinished;
}

}  // namespace morvalen::protocol
