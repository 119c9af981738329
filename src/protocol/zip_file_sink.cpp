/*
 * Collects bytes in buffer_ and appends them to path_ when a write would overflow it; writes of
 * kBufferSize or more go straight to the file after that flush. Any failure sticks in failed_.
 */
#include "protocol/zip_file_sink.h"

namespace morvalen::protocol {

bool ZipFileSink::Create() {
  buffer_.reserve(kBufferSize);
  failed_ = !files_.WriteFile(path_, {});
  return !failed_;
}

bool ZipFileSink::Write(std::string_view bytes) {
  if (failed_) return false;
  if (buffer_.size() + bytes.size() > kBufferSize && !Flush()) return false;
  if (bytes.size() >= kBufferSize) {
    failed_ = !files_.AppendFile(path_, bytes);
    return !failed_;
  }
  buffer_.append(bytes);
  return true;
}

bool ZipFileSink::Flush() {
  if (failed_) return false;
  if (!buffer_.empty()) {
    failed_ = !files_.AppendFile(path_, buffer_);
    buffer_.clear();
  }
  return !failed_;
}

}  // namespace morvalen::protocol
