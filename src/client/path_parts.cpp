/*
 * Splits ANSI paths at the last backslash that is a real separator, and builds the names a file
 * passes through on its way into place. BackupName, NewFileName and DeletionName all go through
 * Derived. Derived joins the part before the first dot, an underscore, a middle mark and the last
 * extension with its dot.
 */
#include "client/path_parts.h"

#include <cstdio>

namespace morvalen::client {
namespace {

// Bytes 0x81 to 0xFE count as lead bytes. SplitPath skips the byte after one, so a trail byte
// equal to '\\' is never taken as a separator.
bool IsLeadByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte <= 0xFE;
}

// BASE (before the first dot) and EXT (last extension with its dot).
std::string Base(std::string_view name) {
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(0, dot));
}
std::string Extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string Derived(std::string_view name, std::string_view middle) {
  return Base(name) + "_" + std::string(middle) + Extension(name);
}

std::string Numbered(std::string_view mark, int number) {
  // A number of 1 or less gives the bare mark: ("NewFile", 1) gives "NewFile", and ("NewFile", 3)
  // gives "NewFile3".
  return number <= 1 ? std::string(mark) : std::string(mark) + std::to_string(number);
}

}  // namespace

PathParts SplitPath(std::string_view path) {
  std::size_t cut = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // A lead byte that is the last byte has no trail to skip, so it falls through to the backslash
    // test like any other byte.
    if (IsLeadByte(path[i]) && i + 1 < path.size()) {
      ++i;
    } else if (path[i] == '\\') {
      cut = i;
    }
  }
  // With no backslash the folder is empty and the whole path is the name. "C:\\App\\a.dll" gives
  // folder "C:\\App\\" and name "a.dll".
  if (cut == std::string_view::npos) return {{}, std::string(path)};
  return {std::string(path.substr(0, cut + 1)), std::string(path.substr(cut + 1))};
}

std::string BackupName(std::string_view name, int number) { return Derived(name, Numbered("BackUpFile", number)); }
std::string NewFileName(std::string_view name, int number) { return Derived(name, Numbered("NewFile", number)); }

std::string DeletionName(std::string_view name, const platform::LocalDateTime& now) {
  char stamp[32];
  // The year takes four digits, the milliseconds three and the other fields two each, all
  // zero-padded, so the stamp has 17 digits for in-range values.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d%03d", now.year, now.month, now.day, now.hour,
                now.minute, now.second, now.millisecond);
  return Derived(name, std::string("DelFile_") + stamp);
}

}  // namespace morvalen::client
