#pragma once
// File reader of the native build: Windows paths mapped below the root of a
// PosixFileSystem.
#include "platform/file_reader.h"
#include "platform/posix/posix_file_system.h"

namespace morvalen::platform {

class PosixFileReader final : public FileReader {
 public:
  explicit PosixFileReader(const PosixFileSystem& files) : files_(files) {}
  std::unique_ptr<InputFile> OpenRead(std::string_view path) const override;

 private:
  const PosixFileSystem& files_;
};

}  // namespace morvalen::platform
