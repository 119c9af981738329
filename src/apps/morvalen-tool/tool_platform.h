#pragma once
// The platform the tool runs on: the Win32 adapters on Windows; natively the
// posix adapters with C:\ mapped to the folder given by --root (default ".").
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace morvalen::tool {

class ToolPlatform {
 public:
  virtual ~ToolPlatform() = default;
  virtual platform::Platform Get() = 0;
};

std::unique_ptr<ToolPlatform> MakeToolPlatform(const std::optional<std::string>& root);

// Standard input read byte for byte (no line-end or end-of-file translation).
void UseBinaryStandardInput();

// The command-line arguments as UTF-8 texts.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace morvalen::tool
