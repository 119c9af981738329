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
// Each call reads or rewrites the whole file and keeps nothing open. A write
// holds the file's cross-process lock while it reads, changes and replaces
// the file, and replaces it in one step, so concurrent writers of distinct
// keys all keep their keys, and a failed write leaves the old file as it was.
#include <chrono>
#include <memory>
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

  struct Index;

 private:
  const Index& Indexed() const;

  std::string bytes_;
  bool utf8_ = false;  // the file began with a UTF-8 byte-order mark
  // Built at the first lookup and dropped by Set: a file is scanned once
  // however many keys are read from it.
  mutable std::shared_ptr<const Index> index_;
};

// kBusy: another writer held the file's lock for longer than kIniLockWait.
enum class IniStatus { kOk, kMissing, kReadFailed, kWriteFailed, kBusy };

inline constexpr std::chrono::milliseconds kIniLockWait{10000};

// Size and last write time: what tells cheaply that a file was rewritten.
struct FileStamp {
  std::uint64_t size = 0;
  platform::FileTime last_write{};
  bool operator==(const FileStamp&) const = default;
};
// nullopt when the file is missing or the system keeps no time for it.
std::optional<FileStamp> StampOf(const platform::FileSystem& files, std::string_view path);

// One version of a settings file as loaded, with the stamp it had.
struct IniSnapshot {
  IniDocument document;
  std::optional<FileStamp> stamp;
};

struct IniValue {
  IniStatus status = IniStatus::kMissing;
  std::string value;  // set when status is kOk
};

// Reads one value. kMissing covers a missing file, section or key.
IniValue ReadIniValue(const platform::FileSystem& files, std::string_view path,
                      std::string_view section, std::string_view key);
// Writes one value, creating folder, file and section as needed. On success
// `written`, when given, receives the file as it now is.
IniStatus WriteIniValue(platform::FileSystem& files, std::string_view path, std::string_view section,
                        std::string_view key, std::string_view value, IniSnapshot* written = nullptr);

}  // namespace morvalen::common
