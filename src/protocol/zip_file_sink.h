#pragma once
// A ZIP sink that writes the archive to a file through the file system port,
// collecting the bytes in a buffer of bounded size between appends.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "protocol/zip_writer.h"

namespace morvalen::protocol {

class ZipFileSink final : public ZipSink {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  ZipFileSink(platform::FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}

  // Creates the file empty (replacing one of that name); false when it cannot be.
  [[nodiscard]] bool Create();
  bool Write(std::string_view bytes) override;
  // Appends what the buffer holds; false when that failed or an earlier write did.
  [[nodiscard]] bool Flush();

 private:
  platform::FileSystem& files_;
  std::string path_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace morvalen::protocol
