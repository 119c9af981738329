#pragma once
// Applies received files and INI items straight to disk: a file is written
// beside itself first and then moved over the old one, so a failed write
// leaves the installed file intact; a deletion order removes the file; an
// INI item is written with IniWrite. No backups across the run and no
// control registration: the program uses it until the full apply step is in.
// When the main file of the current program is replaced, its new file version
// becomes the program's server version (reported in R104 and the report).
#include "client/apply_port.h"
#include "common/ini_access.h"
#include "common/log_writer.h"
#include "platform/file_system.h"
#include "platform/file_version_reader.h"
#include "protocol/update_run.h"

namespace morvalen::client {

class DirectFileApply final : public ApplyPort {
 public:
  // Called on the receive thread, while the main thread leaves `run` alone.
  DirectFileApply(protocol::UpdateRun& run, platform::FileSystem& files, const platform::FileVersionReader& versions,
                  common::IniAccess& ini, common::LogWriter& log)
      : run_(run), files_(files), versions_(versions), ini_(ini), log_(log) {}

  int ReadFileProcess(std::string_view ProcType, const protocol::MemoryStream* ReadStream, std::string_view FilePath,
                      std::int64_t FileSize, std::int64_t FileSizeALL, bool OCXReg) override;
  int ReadIniProcess(std::string_view FilePath, std::string_view FieldGroup, std::string_view FieldName,
                     std::string_view FieldValue) override;

 private:
  bool WriteReplacing(const std::string& path, std::string_view bytes);
  void NoteMainFileVersion(const std::string& path);

  protocol::UpdateRun& run_;
  platform::FileSystem& files_;
  const platform::FileVersionReader& versions_;
  common::IniAccess& ini_;
  common::LogWriter& log_;
};

}  // namespace morvalen::client
