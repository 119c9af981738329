/*
 * Feeds compressed pieces through a GzipDecoder into the sink's free room, capping the output at a
 * limit derived from the announced size. The first error is kept as text, whether it comes from
 * construction, decoding, the size check or the decoder's finish, and no decoding follows it.
 * Input the decoder could not yet use waits in pending_ and goes ahead of the next Write. Finish
 * logs the outcome: E1 and false on a failure, L5 and true otherwise.
 */
#include "protocol/decompress_stream.h"

#include <algorithm>

#include "common/exception_text.h"
#include "protocol/gzip_decoder.h"

namespace morvalen::protocol {
namespace {

constexpr const char* kFunc = "dCompress.IdDeCompressStream";

}  // namespace

DeCompressStream::DeCompressStream(InflateSink& out, std::uint64_t announced_size)
    : out_(out), announced_(announced_size), limit_(OutputLimit(announced_size)) {
  // If no decoder can be made, the failure is recorded and decoder_ stays null; the failure_
  // checks in Write and Finish keep it from being used.
  try {
    decoder_ = std::make_unique<GzipDecoder>();
  } catch (const std::exception& e) {
    Fail(e);
  }
}

DeCompressStream::~DeCompressStream() = default;

void DeCompressStream::Fail(const std::exception& error) {
  // Only the first failure is kept; later ones are dropped.
  if (!failure_) failure_ = common::ExceptionText(error);
}

void DeCompressStream::Write(std::string_view compressed) {
  // Bytes the decoder left for later (the start of what may be another
  // member) come first.
  std::string joined;
  if (!pending_.empty()) {
    // joined owns the combined bytes, so the view stays valid for the whole loop.
    joined = std::move(pending_) + std::string(compressed);
    pending_.clear();
    compressed = joined;
  }
  while (!failure_ && !decoder_->finished()) {
    const std::span<char> room = out_.Room();
    // Room for one byte more than the limit allows, which tells an overflow.
    const std::uint64_t left = limit_ - produced_;
    // With 100 bytes left and 4096 of room, 101 bytes are offered; with 5000 left and the same
    // room, the whole room is offered.
    const std::size_t usable = left < room.size() ? static_cast<std::size_t>(left) + 1 : room.size();
    GzipDecoder::Step step;
    try {
      step = decoder_->Decode(compressed, room.data(), usable);
    } catch (const std::exception& e) {
      // What was decoded before the damage stays with the sink.
      const std::uint64_t made = decoder_->total_produced() - produced_;
      // made counts the bytes the failed step wrote without reporting them; the minimum keeps that
      // count within what was offered and within the limit.
      const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>({made, usable, left}));
      out_.Commit(kept);
      produced_ += kept;
      Fail(e);
      return;
    }
    compressed.remove_prefix(step.consumed);
    // More than left means the extra byte was produced. Only the allowed bytes are committed, and
    // produced_ is pinned at the limit.
    if (step.produced > left) {
      out_.Commit(static_cast<std::size_t>(left));
      produced_ = limit_;
      Fail(ZlibError("decompressed data exceeds the announced size of " + std::to_string(announced_) + " bytes"));
      return;
    }
    out_.Commit(step.produced);
    produced_ += step.produced;
    // No progress means the decoder needs more input, so the rest is kept for the next Write.
    if (step.consumed == 0 && step.produced == 0) {  // waits for the next piece
      pending_.assign(compressed);
      return;
    }
  }
}

bool DeCompressStream::Finish(LogPort& log, std::int64_t SocketHandle, std::string_view FileName, std::int64_t Size) {
  if (!failure_) {
    try {
      // The decoder's own exceptions here become the failure like any other.
      decoder_->Finish();
    } catch (const std::exception& e) {
      Fail(e);
    }
  }
  if (failure_) {
    log.LogFileWrite(SocketHandle, "E1", kFunc, *failure_, kLogFail);
    return false;
  }
  // On success the log records the file name, the given Size and the bytes produced.
  log.LogFileWrite(SocketHandle, "L5", kFunc, SizeChangeText("DeCompress", FileName, Size, produced_), kLogOk);
  return true;
}

}  // namespace morvalen::protocol
