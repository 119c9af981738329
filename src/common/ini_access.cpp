/*
 * Reads and writes settings keys through a per-path cache of parsed documents, each held with the
 * stamp the file had when it was read. IniRead goes through Load, which reuses a document while
 * the stamp is unchanged. IniWrite stores the snapshot returned by WriteIniValue, so a later read
 * needs no file read. Errors are thrown as IniFileError and caught in the same method, which logs
 * them and returns the caller's default or false.
 */
#include "common/ini_access.h"

#include <stdexcept>

#include "common/exception_text.h"
#include "common/ini_file.h"

namespace morvalen::common {
namespace {

// Raised inside IniRead and IniWrite when the file cannot be read or written.
class IniFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace

const IniDocument* IniAccess::Load(const std::string& path, IniStatus& status) {
  // A cache hit needs a present stamp equal to the held one; a file whose stamp cannot be taken is
  // never served from the cache.
  std::optional<FileStamp> stamp = StampOf(files_, path);
  auto held = loaded_.find(path);
  if (held != loaded_.end() && stamp && held->second.stamp == stamp) {
    status = IniStatus::kOk;
    return &held->second.document;
  }
  // A stale entry is dropped first, so a file that has since gone missing leaves nothing behind in
  // the cache.
  if (held != loaded_.end()) loaded_.erase(held);
  if (!files_.FileExists(path)) {
    // A missing file is not an error: IniRead then returns its default without logging.
    status = IniStatus::kMissing;
    return nullptr;
  }
  // The stamp is taken before the read: a change while reading shows as a
  // different stamp next time, and the file is read again.
  std::optional<std::string> bytes = files_.ReadFile(path);
  if (!bytes) {
    status = IniStatus::kReadFailed;
    return nullptr;
  }
  status = IniStatus::kOk;
  // The returned pointer points into loaded_ and is valid only until this path's entry is next
  // replaced or erased.
  return &loaded_.insert_or_assign(path, IniSnapshot{IniDocument(std::move(*bytes)), stamp}).first->second.document;
}

std::string IniAccess::IniRead(std::string_view ini_root, std::string_view key_name, std::string_view field_name,
                               std::string_view read_str) {
  try {
    // The cache is keyed by the full path from FullPath.
    std::string path = files_.FullPath(ini_root);
    IniStatus status = IniStatus::kMissing;
    const IniDocument* document = Load(path, status);
    // Only a failed read raises an error; a missing file, section or key yields read_str.
    if (status == IniStatus::kReadFailed) throw IniFileError("Cannot read file " + path);
    std::optional<std::string> value = document ? document->Get(key_name, field_name) : std::nullopt;
    return value ? std::move(*value) : std::string(read_str);
  } catch (const std::exception& error) {
    log_.LogFileWrite(log_.FormInfo.FHNO, "E1", "pDefine.IniRead", ExceptionText(error), "-1");
    // The parameter log records read_str as the Result, since that is what the caller receives.
    const std::string names[] = {"Result", "IniRoot", "KeyName", "FieldName", "ReadStr"};
    const std::string values[] = {std::string(read_str), std::string(ini_root), std::string(key_name),
                                  std::string(field_name), std::string(read_str)};
    log_.LogWriteParams(log_.FormInfo.FHNO, "IN", "pDefine.IniRead", "-1", names, values);
    return std::string(read_str);
  }
}

bool IniAccess::IniWrite(std::string_view ini_root, std::string_view key_name, std::string_view field_name,
                         std::string_view write_str) {
  try {
    std::string path = files_.FullPath(ini_root);
    IniSnapshot written;
    // On success `written` holds the new document and stamp, which is why the cache can be updated
    // without reading the file.
    IniStatus status = WriteIniValue(files_, path, key_name, field_name, write_str, &written);
    if (status == IniStatus::kReadFailed) throw IniFileError("Cannot read file " + path);
    if (status == IniStatus::kBusy) throw IniFileError("File in use by another writer " + path);
    if (status != IniStatus::kOk) throw IniFileError("Cannot write file " + path);
    loaded_.insert_or_assign(path, std::move(written));
    return true;
  } catch (const std::exception& error) {
    // Every failed write is counted here, whatever its cause, before it is logged.
    ++failed_writes_;
    log_.LogFileWrite(log_.FormInfo.FHNO, "E1", "pDefine.IniWrite", ExceptionText(error), "-1");
    const std::string names[] = {"Result", "IniRoot", "KeyName", "FieldName", "WriteStr"};
    const std::string values[] = {"0", std::string(ini_root), std::string(key_name), std::string(field_name),
                                  std::string(write_str)};
    log_.LogWriteParams(log_.FormInfo.FHNO, "IN", "pDefine.IniWrite", "-1", names, values);
    return false;
  }
}

}  // namespace morvalen::common
