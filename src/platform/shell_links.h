#pragma once
// Shell special folders and shell links (".lnk" files).
#include <optional>
#include <string>
#include <string_view>

namespace morvalen::platform {

// Special-folder identifiers of the shell.
inline constexpr int kFolderDesktop = 0x00;        // the user's desktop
inline constexpr int kFolderCommonDesktop = 0x19;  // the all-users desktop

// What a link points to; an empty field is left unset in the link.
struct ShellLink {
  std::string arguments, target, working_directory, description;
};

class ShellLinks {
 public:
  virtual ~ShellLinks() = default;
  // The folder's path without creating it; nullopt when the shell has none.
  virtual std::optional<std::string> SpecialFolderPath(int folder) const = 0;
  // Writes the link file; false when it could not be saved.
  virtual bool SaveLink(const ShellLink& link, std::string_view path) = 0;
};

}  // namespace morvalen::platform
