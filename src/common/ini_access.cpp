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

std::string IniAccess::IniRead(std::string_view ini_root, std::string_view key_name, std::string_view field_name,
                               std::string_view read_str) {
  try {
    std::string path = files_.FullPath(ini_root);
    IniValue value = ReadIniValue(files_, path, key_name, field_name);
    if (value.status == IniStatus::kReadFailed) throw IniFileError("Cannot read file " + path);
    return value.status == IniStatus::kOk ? value.value : std::string(read_str);
  } catch (const std::exception& error) {
    log_.LogFileWrite(log_.FormInfo.FHNO, "E1", "pDefine.IniRead", ExceptionText(error), "-1");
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
    IniStatus status = WriteIniValue(files_, path, key_name, field_name, write_str);
    if (status == IniStatus::kReadFailed) throw IniFileError("Cannot read file " + path);
    if (status != IniStatus::kOk) throw IniFileError("Cannot write file " + path);
    return true;
  } catch (const std::exception& error) {
    log_.LogFileWrite(log_.FormInfo.FHNO, "E1", "pDefine.IniWrite", ExceptionText(error), "-1");
    const std::string names[] = {"Result", "IniRoot", "KeyName", "FieldName", "WriteStr"};
    const std::string values[] = {"0", std::string(ini_root), std::string(key_name), std::string(field_name),
                                  std::string(write_str)};
    log_.LogWriteParams(log_.FormInfo.FHNO, "IN", "pDefine.IniWrite", "-1", names, values);
    return false;
  }
}

}  // namespace morvalen::common
