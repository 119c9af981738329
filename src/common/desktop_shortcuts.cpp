// Special folders and the program's desktop shortcut.
#include "common/ansi_text.h"
#include "common/system_utilities.h"

namespace morvalen::common {
namespace {

// Function names as the log entries label them.
constexpr const char* kFunctionCreate = "SysCreateDesktopShortcut";
constexpr const char* kFunctionDelete = "SysDeleteDesktopShortcut";

// Pairs a special-folder id with the word the log uses for that desktop.
struct Desktop {
  int folder;
  const char* label;  // as the log names it
};
constexpr Desktop kPublic{platform::kFolderCommonDesktop, "Public"};
constexpr Desktop kUser{platform::kFolderDesktop, "User"};

}  // namespace

int SystemUtilities::SysGetWindowsPath(int folder, std::string& path) {
  // Clearing first means any failure leaves the path empty. A folder with no known path also gives
  // "" but returns 1; only a thrown exception is logged and returns 0.
  path.clear();
  try {
    path = platform_.shell_links.SpecialFolderPath(folder).value_or("");
    return 1;
  } catch (const std::exception& e) {
    path.clear();
    LogException("SysGetWindowsPath", e, "");
    return 0;
  }
}

// desktop + "\" + name + ".lnk", or "" when the desktop's path is unknown.
std::string SystemUtilities::LinkPath(int folder, std::string_view name) {
  std::string desktop;
  // The result code is ignored: both a failure and an unknown folder leave desktop empty, and that
  // gives "".
  SysGetWindowsPath(folder, desktop);
  if (IsBlank(desktop)) return "";
  return desktop + "\\" + std::string(name) + ".lnk";
}

bool SystemUtilities::SysCreateDesktopShortcut(std::string_view name, std::string_view arguments,
                                               std::string_view target, std::string_view working_directory,
                                               std::string_view description) {
  std::string link_path;
  try {
    platform::ShellLink link;
    // A blank argument leaves the ShellLink field at its default instead of setting it to blanks.
    auto set = [](std::string& field, std::string_view value) {
      if (!IsBlank(value)) field = value;
    };
    set(link.arguments, arguments);
    set(link.target, target);
    set(link.working_directory, working_directory);
    set(link.description, description);

    // A link on either desktop counts; the public one is looked at first.
    const std::string public_link = LinkPath(kPublic.folder, name);
    // The public path is computed once and reused below for creation. An existing link on either
    // desktop returns true without being rewritten.
    for (const Desktop& desktop : {kPublic, kUser}) {
      link_path = desktop.folder == kPublic.folder ? public_link : LinkPath(desktop.folder, name);
      if (link_path.empty() || !platform_.files.FileExists(link_path)) continue;
      Log("L5", kFunctionCreate,
          std::string("Create Desktop Shortcut(") + desktop.label + ") - Already Exists, " + link_path, "1");
      return true;
    }
    // Only ever created for all users.
    link_path = public_link;
    // With no public desktop path, nothing is saved and nothing is logged.
    if (link_path.empty()) return false;
    if (platform_.shell_links.SaveLink(link, link_path)) {
      Log("L1", kFunctionCreate, "Create Desktop Shortcut(Public) - Success, " + link_path, "1");
      return true;
    }
    Log("E1", kFunctionCreate, "Create Desktop Shortcut(Public) - Fail, " + link_path, "-1");
    return false;
  } catch (const std::exception& e) {
    // link_path lives outside the try block, so the exception log names the last path that was
    // reached.
    LogException(kFunctionCreate, e, ", " + link_path);
    return false;
  }
}

bool SystemUtilities::SysDeleteDesktopShortcut(std::string_view name) {
  std::string link_path;
  try {
    // Both desktops are handled, and each outcome is logged. The result is true even when a
    // removal fails; it is false only if an exception was thrown.
    for (const Desktop& desktop : {kPublic, kUser}) {
      link_path = LinkPath(desktop.folder, name);
      if (link_path.empty()) continue;
      const std::string prefix = std::string("Delete Desktop Shortcut(") + desktop.label + ") - ";
      if (!platform_.files.FileExists(link_path)) {
        Log("L5", kFunctionDelete, prefix + "Not Exists, " + link_path, "1");
      } else if (platform_.files.RemoveFile(link_path)) {
        Log("L1", kFunctionDelete, prefix + "Success, " + link_path, "1");
      } else {
        Log("E1", kFunctionDelete, prefix + "Fail, " + link_path, "-1");
      }
    }
    return true;
  } catch (const std::exception& e) {
    LogException(kFunctionDelete, e, ", " + link_path);
    return false;
  }
}

}  // namespace morvalen::common
