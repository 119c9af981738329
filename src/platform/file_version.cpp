/*
 * Formats a FileVersion as its four numbers joined by dots, for example 24.7.25.42.
 */
#include "platform/file_version_reader.h"

namespace morvalen::platform {

std::string FileVersion::ToString() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) +
         "." + std::to_string(build);
}

}  // namespace morvalen::platform
