#pragma once
// Shell folders and links of the native build: folders are fixed paths on the
// mapped drive, and a saved link is a small text file naming its fields, so
// that existence checks and deletion go through the file system as usual.
#include <map>

#include "platform/file_system.h"
#include "platform/shell_links.h"

namespace morvalen::platform {

class MemoryShellLinks final : public ShellLinks {
 public:
  explicit MemoryShellLinks(FileSystem& files) : files_(files) {}

  // Folder id -> path; a folder set to nullopt is one the shell does not know.
  std::map<int, std::optional<std::string>> folders{
      {kFolderCommonDesktop, "C:\\Users\\Public\\Desktop"},
      {kFolderDesktop, "C:\\Users\\user\\Desktop"}};
  bool refuse_saves = false;

  std::optional<std::string> SpecialFolderPath(int folder) const override {
    auto it = folders.find(folder);
    return it == folders.end() ? std::nullopt : it->second;
  }

  // The desktop folders exist on a real PC, so the link's folder is made here.
  bool SaveLink(const ShellLink& link, std::string_view path) override {
    if (refuse_saves) return false;
    if (auto slash = path.rfind('\\'); slash != std::string_view::npos) files_.CreateDirectories(path.substr(0, slash));
    return files_.WriteFile(path, "target=" + link.target + "\narguments=" + link.arguments +
                                      "\nworking_directory=" + link.working_directory +
                                      "\ndescription=" + link.description + "\n");
  }

 private:
  FileSystem& files_;
};

}  // namespace morvalen::platform
