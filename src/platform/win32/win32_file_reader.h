#pragma once
// File reader on the Win32 API.
#include "platform/file_reader.h"

namespace morvalen::platform {

class Win32FileReader final : public FileReader {
 public:
  std::unique_ptr<InputFile> OpenRead(std::string_view path) const override;
};

}  // namespace morvalen::platform
