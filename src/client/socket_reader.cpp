/*
 * Buffers a socket's bytes in buffer_, with start_ marking the first unread byte. Reads advance
 * start_ instead of erasing, and the buffer is emptied once everything is consumed. ReadLn grows
 * the buffer one receive at a time until an LF appears. ReadExact first hands over what is already
 * buffered, then receives straight into piece_, leaving buffer_ empty behind it.
 */
#include "client/socket_reader.h"

#include <algorithm>

namespace morvalen::client {

void SocketReader::Fill(std::chrono::milliseconds idle_limit) {
  if (socket_ == nullptr) throw ConnectionClosed();
  platform::SocketReceive got = socket_->Receive(kReadChunk, idle_limit);
  if (got.status == platform::SocketReceive::Status::kTimeout) throw ReadTimedOut();
  if (got.status == platform::SocketReceive::Status::kClosed) throw ConnectionClosed();
  // Dropping fully consumed bytes before appending keeps the buffer from growing across reads.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  buffer_ += got.bytes;
}

// A zero wait makes this a poll; an ended connection counts as no data here and is raised by the
// next read.
bool SocketReader::DataWaiting() {
  if (Buffered() > 0) return true;
  try {
    Fill(std::chrono::milliseconds(0));
  } catch (const ReadTimedOut&) {
    return false;
  } catch (const ConnectionClosed&) {
    return false;  // the next read tells
  }
  return Buffered() > 0;
}

std::string SocketReader::ReadLn(std::chrono::milliseconds idle_limit) {
  // The scan resumes where the previous one stopped, so bytes already searched are not scanned
  // again.
  std::size_t searched = start_;
  for (;;) {
    std::size_t lf = buffer_.find('\n', searched);
    if (lf != std::string::npos) {
      // A CR is dropped only if it lies inside this line: "ab\r\n" at start 0 has LF at 3, so end
      // is 2 and the line is "ab".
      std::size_t end = lf > start_ && buffer_[lf - 1] == '\r' ? lf - 1 : lf;
      std::string line = buffer_.substr(start_, end - start_);
      start_ = lf + 1;
      if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
      }
      return line;
    }
    // The check runs before each receive, so the buffer may pass the limit by up to one chunk
    // before LineTooLong is thrown.
    if (buffer_.size() - start_ > kMaxLineBytes) throw LineTooLong();
    searched = buffer_.size();
    if (start_ > 0) {  // keep only the line in the making
      // Consumed bytes are erased before the next receive, and `searched` moves back by the same
      // amount to stay on the same byte.
      buffer_.erase(0, start_);
      searched -= start_;
      start_ = 0;
    }
    Fill(idle_limit);
  }
}

void SocketReader::ReadExact(std::uint64_t count, const Consumer& consume, std::chrono::milliseconds idle_limit,
                             const Progress& progress) {
  std::uint64_t received = 0;
  // Example: with "DATA" buffered and count 8, four bytes go out here with progress 4, and the
  // loop then asks the socket for the other four.
  if (Buffered() > 0 && count > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(Buffered(), count));
    const std::size_t at = start_;
    start_ += n;
    received = n;
    consume(std::string_view(buffer_).substr(at, n));
    if (start_ == buffer_.size()) {
      buffer_.clear();
      start_ = 0;
    }
    if (progress) progress(static_cast<std::int64_t>(received));
  }
  while (received < count) {
    if (socket_ == nullptr) throw ConnectionClosed();
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count - received, kExactChunk));
    // piece_ only ever grows, to at most kExactChunk, so one allocation is reused for every step.
    if (piece_.size() < want) piece_.resize(std::min<std::uint64_t>(count - received, kExactChunk));
    std::size_t got = 0;
    const platform::SocketReceive::Status status = socket_->ReceiveInto(piece_.data(), want, idle_limit, got);
    if (status == platform::SocketReceive::Status::kTimeout) throw ReadTimedOut();
    if (status == platform::SocketReceive::Status::kClosed) throw ConnectionClosed();
    received += got;
    // A receive may return fewer bytes than asked; only `got` bytes are passed on.
    consume(std::string_view(piece_.data(), got));
    if (progress) progress(static_cast<std::int64_t>(received));
  }
}

}  // namespace morvalen::client
