/*
 * Replaces a file's content by writing a sibling file and renaming it over the target, retrying
 * the rename briefly.
 */
#include "common/file_replace.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace morvalen::common {

bool RenameOver(platform::FileSystem& files, std::string_view from, std::string_view to) {
  // At most 10 tries 20 ms apart, so it gives up after about 200 ms.
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (files.RenameFile(from, to)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool ReplaceFileContent(platform::FileSystem& files, std::string_view path, std::string_view bytes) {
  std::optional<std::string> temp = files.WriteFileBeside(path, bytes);
  if (!temp) return false;
  if (RenameOver(files, *temp, path)) return true;
  // The temporary file is removed when the rename never succeeds.
  files.RemoveFile(*temp);
  return false;
}

}  // namespace morvalen::common
