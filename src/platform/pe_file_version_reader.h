#pragma once
// Version reader of the native build: reads the file through the file-system
// port and takes the version from its version resource.
#include "platform/file_system.h"
#include "platform/file_version_reader.h"
#include "platform/pe_version.h"

namespace morvalen::platform {

class PeFileVersionReader final : public FileVersionReader {
 public:
  explicit PeFileVersionReader(const FileSystem& files) : files_(files) {}
  std::optional<FileVersion> Read(std::string_view path) const override {
    auto image = files_.ReadFile(path);
    if (!image) return std::nullopt;
    return ParsePeFileVersion(*image);
  }

 private:
  const FileSystem& files_;
};

}  // namespace morvalen::platform
