#pragma once
// Reads the fixed file version of an executable's version resource.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvalen::platform {

struct FileVersion {
  std::uint16_t major = 0, minor = 0, release = 0, build = 0;
  // "major.minor.release.build"
  std::string ToString() const;
};

class FileVersionReader {
 public:
  virtual ~FileVersionReader() = default;
  // nullopt when the file is missing or carries no version information.
  virtual std::optional<FileVersion> Read(std::string_view path) const = 0;
};

}  // namespace morvalen::platform
