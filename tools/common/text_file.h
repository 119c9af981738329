#pragma once

#include <optional>
#include <string>

namespace morvalen::tools {

// The whole content of the file at `path`, or nothing when it cannot be read.
std::optional<std::string> ReadText(const std::string& path);

}  // namespace morvalen::tools
