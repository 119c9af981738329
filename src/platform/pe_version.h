#pragma once
// The fixed file version inside a Windows executable image (PE32 or PE32+),
// read from its version resource without the Windows loader. Every offset is
// checked against the image, so a damaged or hostile file only gives nullopt.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_version_reader.h"

namespace morvalen::platform {

std::optional<FileVersion> ParsePeFileVersion(std::string_view image);

// `length` bytes of the image from `offset` (fewer at its end); nullopt when
// they cannot be read.
using PeImageReader = std::function<std::optional<std::string>(std::uint64_t offset, std::size_t length)>;
// The same for an image of `size` bytes read by offset: only the pages that
// hold its headers and version resource are read.
std::optional<FileVersion> ParsePeFileVersion(std::uint64_t size, const PeImageReader& read);

}  // namespace morvalen::platform
