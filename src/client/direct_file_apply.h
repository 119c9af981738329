#pragma once
// Applies received files and INI items straight to disk: a file is written
// beside itself first and then moved over the old one, so a failed write
// leaves the installed file intact; a deletion order removes the file; an
// INI item is written with IniWrite. No backups across the run and no
// control registration: the program uses it until the full apply step is in.
#include "client/apply_port.h"
#include "common/ini_access.h"
#include "common/log_writer.h"
#include "platform/file_system.h"

namespace morvalen::client {

class DirectFileApply final : public ApplyPort {
 public:
  DirectFileApply(platform::FileSystem& files, common::IniAccess& ini, common::LogWriter& log)
      : files_(files), ini_(ini), log_(log) {}

  int ReadFileProcess(std::string_view ProcType, const protocol::MemoryStream* ReadStream, std::string_view FilePath,
                      std::int64_t FileSize, std::int64_t FileSizeALL, bool OCXReg) override;
  int ReadIniProcess(std::string_view FilePath, std::string_view FieldGroup, std::string_view FieldName,
                     std::string_view FieldValue) override;

 private:
  bool WriteReplacing(const std::string& path, std::string_view bytes);

  platform::FileSystem& files_;
  common::IniAccess& ini_;
  common::LogWriter& log_;
};

}  // namespace morvalen::client
