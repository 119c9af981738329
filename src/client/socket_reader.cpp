#include "client/socket_reader.h"

#include <algorithm>

namespace morvalen::client {

void SocketReader::Fill(std::chrono::milliseconds idle_limit) {
  if (socket_ == nullptr) throw ConnectionClosed();
  platform::SocketReceive got = socket_->Receive(kReadChunk, idle_limit);
  if (got.status == platform::SocketReceive::Status::kTimeout) throw ReadTimedOut();
  if (got.status == platform::SocketReceive::Status::kClosed) throw ConnectionClosed();
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  buffer_ += got.bytes;
}

std::string SocketReader::ReadLn(std::chrono::milliseconds idle_limit) {
  std::size_t searched = start_;
  for (;;) {
    std::size_t lf = buffer_.find('\n', searched);
    if (lf != std::string::npos) {
      std::size_t end = lf > start_ && buffer_[lf - 1] == '\r' ? lf - 1 : lf;
      std::string line = buffer_.substr(start_, end - start_);
      start_ = lf + 1;
      if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
      }
      return line;
    }
    if (buffer_.size() - start_ > kMaxLineBytes) throw LineTooLong();
    searched = buffer_.size();
    if (start_ > 0) {  // keep only the line in the making
      buffer_.erase(0, start_);
      searched -= start_;
      start_ = 0;
    }
    Fill(idle_limit);
  }
}

void SocketReader::ReadExact(std::uint64_t count, std::string& out, std::chrono::milliseconds idle_limit,
                             const Progress& progress) {
  std::uint64_t received = 0;
  auto take = [&](std::string_view bytes) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), count - received));
    if (out.capacity() - out.size() < n) {
      // Doubling, but never past the announced size.
      std::uint64_t wanted = std::max<std::uint64_t>(out.size() + n, 2 * out.capacity());
      out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(wanted, out.size() + (count - received))));
    }
    out.append(bytes.data(), n);
    received += n;
    return n;
  };
  if (Buffered() > 0 && count > 0) {
    start_ += take(std::string_view(buffer_).substr(start_));
    if (start_ == buffer_.size()) {
      buffer_.clear();
      start_ = 0;
    }
    if (progress) progress(static_cast<std::int64_t>(received));
  }
  while (received < count) {
    if (socket_ == nullptr) throw ConnectionClosed();
    platform::SocketReceive got = socket_->Receive(kReadChunk, idle_limit);
    if (got.status == platform::SocketReceive::Status::kTimeout) throw ReadTimedOut();
    if (got.status == platform::SocketReceive::Status::kClosed) throw ConnectionClosed();
    std::size_t used = take(got.bytes);
    if (used < got.bytes.size()) buffer_.append(got.bytes, used, std::string::npos);  // belongs to what follows
    if (progress) progress(static_cast<std::int64_t>(received));
  }
}

}  // namespace morvalen::client
