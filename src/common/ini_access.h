#pragma once
// IniRead and IniWrite: one value per call, failures logged under "pDefine.".
#include <string>
#include <string_view>

#include "common/log_writer.h"
#include "platform/file_system.h"

namespace morvalen::common {

class IniAccess {
 public:
  IniAccess(platform::FileSystem& files, LogWriter& log) : files_(files), log_(log) {}

  // The stored text, or read_str when the file, section or key is missing or
  // the file cannot be read (then logged). Never fails towards the caller.
  std::string IniRead(std::string_view ini_root, std::string_view key_name, std::string_view field_name,
                      std::string_view read_str);
  // Writes the value, creating file and section; false after a failure (logged).
  bool IniWrite(std::string_view ini_root, std::string_view key_name, std::string_view field_name,
                std::string_view write_str);

  platform::FileSystem& files() { return files_; }
  LogWriter& log() { return log_; }

 private:
  platform::FileSystem& files_;
  LogWriter& log_;
};

}  // namespace morvalen::common
