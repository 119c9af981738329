#pragma once
// IniRead and IniWrite: one value per call, failures logged under "pDefine.".
//
// One IniAccess serves one operation (a start-up load, a save): it loads each
// settings file once and reuses it while the file's size and last write time
// stay the same, so a load of a hundred keys reads the file once. A change by
// another writer changes the stamp and is read at the next call; this
// object's own writes update what it holds.
#include <map>
#include <string>
#include <string_view>

#include "common/ini_file.h"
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

  // How many IniWrite calls of this object have failed.
  int FailedWrites() const { return failed_writes_; }

  platform::FileSystem& files() { return files_; }
  LogWriter& log() { return log_; }

 private:
  // The file as it is now, loaded or reused; nullptr when it is missing
  // (status kMissing) or cannot be read (kReadFailed).
  const IniDocument* Load(const std::string& path, IniStatus& status);

  platform::FileSystem& files_;
  LogWriter& log_;
  std::map<std::string, IniSnapshot> loaded_;  // by full path
  int failed_writes_ = 0;
};

}  // namespace morvalen::common
