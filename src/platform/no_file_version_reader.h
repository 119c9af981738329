#pragma once
// A version reader that knows no versions: every file answers "no version".
#include "platform/file_version_reader.h"

namespace morvalen::platform {

class NoFileVersionReader final : public FileVersionReader {
 public:
  std::optional<FileVersion> Read(std::string_view) const override { return std::nullopt; }
};

}  // namespace morvalen::platform
