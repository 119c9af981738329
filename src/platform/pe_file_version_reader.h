#pragma once
// Version reader of the native build: reads the headers and the version
// resource of the file by offset through the file-system port, never the
// whole file, and refuses what is not a regular file (a pipe, a device).
#include "platform/file_system.h"
#include "platform/file_version_reader.h"
#include "platform/pe_version.h"

namespace morvalen::platform {

class PeFileVersionReader final : public FileVersionReader {
 public:
  explicit PeFileVersionReader(const FileSystem& files) : files_(files) {}
  std::optional<FileVersion> Read(std::string_view path) const override {
    auto size = files_.FileSize(path);
    if (!size) return std::nullopt;
    const PeImageReader read = [&](std::uint64_t offset, std::size_t length) {
      return files_.ReadFileRange(path, offset, length);
    };
    return ParsePeFileVersion(*size, read);
  }

 private:
  const FileSystem& files_;
};

}  // namespace morvalen::platform
