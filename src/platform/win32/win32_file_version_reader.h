#pragma once
#include "platform/file_version_reader.h"

namespace morvalen::platform {

// Reads the version resource with the system's version-information calls.
class Win32FileVersionReader final : public FileVersionReader {
 public:
  std::optional<FileVersion> Read(std::string_view path) const override;
};

}  // namespace morvalen::platform
