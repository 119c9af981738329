#pragma once
// INI files with the Windows profile rules, on the file-system port:
// - section and key names compare without regard to ASCII letter case;
// - blanks around names and values are removed, and one pair of matching
//   quotes around a value;
// - the first matching section, and in it the first matching key, wins;
// - a key present with an empty value reads as empty, not as missing;
// - lines outside any section and comment lines (";") are ignored;
// - writing creates the file and the section when missing and leaves every
//   other byte of the file as it was; new lines end in CR LF.
// Texts are bytes in the ANSI code page. A file that starts with a UTF-8
// byte-order mark is read and written as UTF-8, converted at this boundary.
//
// Each call reads or rewrites the whole file and keeps nothing open.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace morvalen::common {

// One parsed INI file. Holds the original bytes so that a write changes only
// the line it must.
class IniDocument {
 public:
  explicit IniDocument(std::string bytes = {});

  // nullopt when the section or the key is missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Replaces the value of the first matching key, or adds the key at the end
  // of the first matching section, or adds the section at the end of the file.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Every section name in file order (duplicates included).
  std::vector<std::string> Sections() const;

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  bool utf8_ = false;  // the file began with a UTF-8 byte-order mark
};

enum class IniStatus { kOk, kMissing, kReadFailed, kWriteFailed };

struct IniValue {
  IniStatus status = IniStatus::kMissing;
  std::string value;  // set when status is kOk
};

// Reads one value. kMissing covers a missing file, section or key.
IniValue ReadIniValue(const platform::FileSystem& files, std::string_view path,
                      std::string_view section, std::string_view key);
// Writes one value, creating file and section as needed.
IniStatus WriteIniValue(platform::FileSystem& files, std::string_view path,
                        std::string_view section, std::string_view key, std::string_view value);

}  // namespace morvalen::common
