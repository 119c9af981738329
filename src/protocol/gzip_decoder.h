#pragma once
// One gzip stream decoded piece by piece, as its bytes come: input is offered
// as it arrives (all at once or in pieces of any size), output goes into room
// the caller provides. Members may follow one another and form one output;
// bytes after the last member are ignored.
//
// Where a member ends, its data is checked against the member's trailer: the
// CRC-32 and the length (modulo 4 GiB) of what was decoded. This is the one
// place that check is made: a stream whose data does not match its trailer
// was damaged on the way, however well it decoded.
//
// Failures throw a ZlibError; the decoder is of no further use after one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "protocol/stream_compression.h"

namespace morvalen::protocol {

// The data of a member does not match the CRC-32 or the length its trailer states.
class GzipTrailerMismatch : public ZlibError {
 public:
  using ZlibError::ZlibError;
};

// What a gzip trailer states, and whether decoded data matches it.
struct GzipTrailer {
  std::uint32_t crc = 0;
  std::uint32_t length = 0;  // the data's length modulo 4 GiB

  // The eight trailer bytes (CRC-32, then length, both little-endian).
  static GzipTrailer Read(const unsigned char bytes[8]);
  // Throws GzipTrailerMismatch, naming both values, when the data's CRC-32
  // or length (full count) differs from this trailer.
  void Check(std::uint32_t data_crc, std::uint64_t data_length) const;
};

class GzipDecoder {
 public:
  GzipDecoder();
  ~GzipDecoder();
  GzipDecoder(const GzipDecoder&) = delete;
  GzipDecoder& operator=(const GzipDecoder&) = delete;

  struct Step {
    std::size_t consumed = 0;  // input bytes used
    std::size_t produced = 0;  // bytes written to the output
  };
  // Decodes from `input` into out[0, room) as far as both go. Input that is
  // not consumed is to be offered again, with what follows it. Returns with
  // nothing consumed or produced when it needs more input (or more room).
  Step Decode(std::string_view input, char* out, std::size_t room);
  // The last member has ended, its trailer matched, and what follows it is
  // not another member; further input is ignored.
  bool finished() const;
  // The input has ended: throws ZlibError when the stream stopped short of
  // the end of a member.
  void Finish();
  // Every byte written so far, also by a call that then threw.
  std::uint64_t total_produced() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvalen::protocol
