#pragma once
// The fixed file version inside a Windows executable image (PE32 or PE32+),
// read from its version resource without the Windows loader. Every offset is
// checked against the image, so a damaged or hostile file only gives nullopt.
#include <optional>
#include <string_view>

#include "platform/file_version_reader.h"

namespace morvalen::platform {

std::optional<FileVersion> ParsePeFileVersion(std::string_view image);

}  // namespace morvalen::platform
